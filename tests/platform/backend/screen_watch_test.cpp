// A headless screen serves its watches on every pump, before the script's
// next line; a handler may remove its own watch or add another.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "backend/headless/headless_screen.h"

namespace {

using platform::backend::HeadlessScreen;
using platform::backend::ScreenOptions;

struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() { EXPECT_EQ(pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0); }
    ~Pipe()
    {
        close(fds[0]);
        close(fds[1]);
    }
    void put() { ASSERT_EQ(write(fds[1], "x", 1), 1); }
    void drain()
    {
        char buffer[16];
        while (read(fds[0], buffer, sizeof buffer) > 0) { }
    }
};

TEST(ScreenWatch, ReadableFdRunsItsHandlerBeforeTheScript)
{
    HeadlessScreen screen{ScreenOptions{}};
    int steps = 0;
    screen.setInputSource([&] { return ++steps < 10; });
    Pipe p;
    int calls = 0;
    screen.watch(p.fds[0], [&] {
        ++calls;
        p.drain();
    });

    EXPECT_TRUE(screen.pump(true));
    EXPECT_EQ(calls, 0) << "nothing to read yet";
    EXPECT_EQ(steps, 1);

    p.put();
    EXPECT_TRUE(screen.pump(true));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(steps, 1) << "a handled watch ends the pump before the script's next line";

    p.put();
    EXPECT_TRUE(screen.pump(false)) << "a pump that does not wait serves watches too";
    EXPECT_EQ(calls, 2);

    screen.unwatch(p.fds[0]);
    p.put();
    EXPECT_TRUE(screen.pump(true));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(steps, 2);
}

TEST(ScreenWatch, HandlersMayChangeTheWatchesAndKeepTheirOwnTime)
{
    HeadlessScreen screen{ScreenOptions{}};
    screen.setInputSource([] { return true; });
    Pipe a, b;
    std::vector<char> order;
    // a removes itself and starts watching b; b has a wake time of 0, so it
    // runs on the next pump even though nothing is written to it.
    screen.watch(a.fds[0], [&] {
        order.push_back('a');
        a.drain();
        screen.unwatch(a.fds[0]);
        screen.watch(
            b.fds[0], [&] { order.push_back('b'); }, [] { return 0; });
    });
    a.put();
    screen.pump(true);
    EXPECT_EQ(order, (std::vector<char>{'a'}));
    a.put();
    screen.pump(true);
    EXPECT_EQ(order, (std::vector<char>{'a', 'b'}));

    // Watching an fd again replaces its handlers; a negative wake time means none.
    int replaced = 0;
    screen.watch(
        b.fds[0], [&] { ++replaced; }, [] { return -1; });
    screen.pump(true);
    EXPECT_EQ(replaced, 0);
    b.put();
    screen.pump(true);
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(order.size(), 2u);
}

}  // namespace
