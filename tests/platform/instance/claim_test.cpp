// The claim: one per display, refused in a folder others could reach, and
// free again as soon as its holder is gone, however it ended.
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <thread>

#include "instance/claim.h"
#include "instance_fixture.h"

namespace {

using namespace platform::instance;
using instancetest::PrivateRuntimeDir;

// DisplayKey turns a DISPLAY value into one file name per display. The screen number after the dot
// is dropped, so ":0" and ":0.1" share a key, and a "unix" host becomes the bare ":N" form.
// Characters such as "/", "[", "]" and spaces are percent-escaped. An empty value or ".." gets a
// leading "%", so the key is never empty or a parent-folder name.
TEST(DisplayKey, NamesOneFilePerDisplay)
{
    const struct {
        const char* display;
        const char* key;
    } cases[] = {
        {":0", ":0"},
        {":0.1", ":0"},
        {"unix:3", ":3"},
        {"unix:3.0", ":3"},
        {"localhost:10.0", "localhost:10"},
        {"host.example.org:1", "host.example.org:1"},
        {"[::1]:0", "%5B::1%5D:0"},
        {"/tmp/launch-x/org.x:0", "%2Ftmp%2Flaunch-x%2Forg.x:0"},
        {"..", "%.."},
        {"", "%"},
        {"a b:1", "a%20b:1"},
        // The display number as Xlib reads it: an integer, so leading
        // zeros, a sign or blanks before it name the same display.
        {":0159", ":159"},
        {":159", ":159"},
        {":0159.2", ":159"},
        {"unix:007", ":7"},
        {"localhost:010.0", "localhost:10"},
        {":+3", ":3"},
        {": 3", ":3"},
        {":00", ":0"},
        // What Xlib cannot read as a number stays as written.
        {":x", ":x"},
        {":3x", ":3x"},
        {":", ":"},
    };
    // Streaming the input display makes a failing row name itself in the output.
    for (const auto& c : cases) EXPECT_EQ(DisplayKey(c.display), c.key) << c.display;
}

using ClaimFolderTest = PrivateRuntimeDir;

// ClaimFolder(true, ...) creates the folder under XDG_RUNTIME_DIR, which the fixture pointed at
// base_.
TEST_F(ClaimFolderTest, MadePrivateInTheRuntimeFolder)
{
    std::string folder, why;
    ASSERT_TRUE(ClaimFolder(true, folder, why)) << why;
    EXPECT_EQ(folder, base_ + "/tavrel");
    struct stat st { };
    // lstat is used instead of stat so that a symbolic link would show as a link and not as its
    // target.
    ASSERT_EQ(lstat(folder.c_str(), &st), 0);
    // The 07777 mask keeps the setuid, setgid and sticky bits as well, so only exactly 0700
    // passes.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST_F(ClaimFolderTest, NamedAfterTheProgram)
{
    // The scope switches the program's names to OtherNames, and the folder name follows them.
    platformtest::ProgramScope scope(platformtest::OtherNames);
    std::string folder, why;
    ASSERT_TRUE(ClaimFolder(true, folder, why)) << why;
    EXPECT_EQ(folder, base_ + "/other");
    // Only looking: nothing is made in /tmp.
    setenv("XDG_RUNTIME_DIR", "relative/path", 1);
    // Passing false only works out the path, so the return value is not checked. The relative
    // XDG_RUNTIME_DIR is not used, which sends the lookup to /tmp/<name>-<euid>.
    ClaimFolder(false, folder, why);
    EXPECT_EQ(folder, "/tmp/other-" + std::to_string(geteuid()));
}

// The refusal cases reuse one path, and each step removes what the step before left there.
TEST_F(ClaimFolderTest, RefusedUnlessARealFolderOfThisUserWithMode0700)
{
    const std::string folder = base_ + "/tavrel";
    std::string found, why;
    // Wrong mode.
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    // chmod after mkdir because mkdir's mode is narrowed by the umask while chmod's is not. The
    // message must name exactly 0755.
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    EXPECT_FALSE(ClaimFolder(true, found, why));
    EXPECT_NE(why.find("mode 0755"), std::string::npos) << why;
    // A symbolic link to a private folder.
    ASSERT_EQ(rmdir(folder.c_str()), 0);
    const std::string elsewhere = base_ + "/elsewhere";
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
    // A link to a folder that is itself private is still refused, because the claim folder must be
    // a real folder and not lead elsewhere.
    ASSERT_EQ(symlink(elsewhere.c_str(), folder.c_str()), 0);
    // Clearing why makes the search below see only this call's message.
    why.clear();
    EXPECT_FALSE(ClaimFolder(true, found, why));
    EXPECT_NE(why.find("not a folder"), std::string::npos) << why;
    // A plain file.
    ASSERT_EQ(unlink(folder.c_str()), 0);
    FILE* f = fopen(folder.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
    // For a plain file only the refusal is checked, not its wording.
    EXPECT_FALSE(ClaimFolder(true, found, why));
    // Another user's folder: only root can make one to test with.
    if (geteuid() == 0) {
        ASSERT_EQ(unlink(folder.c_str()), 0);
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        ASSERT_EQ(chown(folder.c_str(), 12345, 12345), 0);
        why.clear();
        EXPECT_FALSE(ClaimFolder(true, found, why));
        EXPECT_NE(why.find("another user"), std::string::npos) << why;
    }
}

TEST_F(ClaimFolderTest, WithoutARuntimeFolderAPrivateOneInTmp)
{
    // A relative XDG_RUNTIME_DIR counts as unusable, so the claim falls back to
    // /tmp/tavrel-<euid>.
    setenv("XDG_RUNTIME_DIR", "relative/path", 1);
    std::string folder, why;
    ASSERT_TRUE(ClaimFolder(true, folder, why)) << why;
    EXPECT_EQ(folder, "/tmp/tavrel-" + std::to_string(geteuid()));
    // Nothing is made when only looking.
    unsetenv("XDG_RUNTIME_DIR");
    std::string looked;
    EXPECT_TRUE(ClaimFolder(false, looked, why));
    EXPECT_EQ(looked, folder);
    setenv("XDG_RUNTIME_DIR", (base_ + "/missing").c_str(), 1);
    EXPECT_TRUE(ClaimFolder(false, looked, why));
    EXPECT_EQ(looked, folder);
}

// Each claim test starts with the claim folder already made, because Claim::prepare takes that
// folder as its argument.
class ClaimTest : public PrivateRuntimeDir {
protected:
    void SetUp() override
    {
        // The base SetUp must run first: it sets the XDG_RUNTIME_DIR that ClaimFolder reads.
        PrivateRuntimeDir::SetUp();
        std::string why;
        ASSERT_TRUE(ClaimFolder(true, folder_, why)) << why;
    }
    std::string folder_;
};

TEST_F(ClaimTest, OneOwnerPerDisplayAndTwoDisplaysTwoOwners)
{
    std::string why;
    Claim first, second, other;
    ASSERT_TRUE(first.prepare(folder_, ":5", why));
    // ":5.1" has the same key as ":5", so second competes with first for one lock and one socket
    // path.
    ASSERT_TRUE(second.prepare(folder_, ":5.1", why));
    ASSERT_TRUE(other.prepare(folder_, ":6", why));
    EXPECT_EQ(first.lock(why), ClaimState::Owner);
    EXPECT_EQ(second.lock(why), ClaimState::Taken) << "the same display under another screen number";
    EXPECT_EQ(other.lock(why), ClaimState::Owner);
    ASSERT_TRUE(first.listen(why)) << why;
    ASSERT_TRUE(other.listen(why)) << why;
    // Different displays get different keys, hence different sockets.
    EXPECT_NE(first.socketPath(), other.socketPath());

    // second never listened, but its socket path is first's, so the connection reaches first's
    // listener.
    const int fd = ConnectToSocket(second.socketPath());
    EXPECT_GE(fd, 0) << "a later start reaches the owner";
    if (fd >= 0) close(fd);

    // Releasing removes the socket file and frees the lock, which is why second can then become
    // owner and listen.
    first.release();
    EXPECT_NE(access(first.socketPath().c_str(), F_OK), 0) << "the owner removes its socket";
    EXPECT_EQ(second.lock(why), ClaimState::Owner);
    EXPECT_TRUE(second.listen(why)) << why;
}

TEST_F(ClaimTest, AStaleSocketIsReplacedAndRefusesConnections)
{
    std::string why;
    Claim claim;
    ASSERT_TRUE(claim.prepare(folder_, ":7", why));
    // A socket file nobody listens on, as a crash leaves it.
    {
        // bind alone creates the socket file; closing without listen leaves a file that nobody
        // accepts on.
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The path fits, because prepare refuses paths too long for sun_path.
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", claim.socketPath().c_str());
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        close(fd);
    }
    EXPECT_LT(ConnectToSocket(claim.socketPath()), 0);
    // errno is read straight after the failed connect, before any call could change it.
    EXPECT_EQ(errno, ECONNREFUSED);
    // No process holds the lock, so listen must replace the leftover file; a plain bind onto an
    // existing path would fail with EADDRINUSE.
    ASSERT_EQ(claim.lock(why), ClaimState::Owner);
    ASSERT_TRUE(claim.listen(why)) << why;
    const int fd = ConnectToSocket(claim.socketPath());
    EXPECT_GE(fd, 0);
    if (fd >= 0) close(fd);
}

TEST_F(ClaimTest, ALockHeldByAKilledProcessIsFreeAfterwards)
{
    std::string why;
    int ready[2];
    // The pipe lets the parent wait until the child has become owner and is listening.
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Claim held;
        std::string ignored;
        // The && chain stops at the first failing step, so the child reports 'n' instead of
        // listening without the lock.
        const bool owner =
            held.prepare(folder_, ":8", ignored) && held.lock(ignored) == ClaimState::Owner && held.listen(ignored);
        const char c = owner ? 'y' : 'n';
        (void)!write(ready[1], &c, 1);
        // The child idles forever, holding the lock, until the parent kills it.
        for (;;) pause();
    }
    // Closing the parent's write end makes read return 0, instead of blocking forever, if the
    // child dies without writing.
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    ASSERT_EQ(c, 'y');

    Claim later;
    ASSERT_TRUE(later.prepare(folder_, ":8", why));
    EXPECT_EQ(later.lock(why), ClaimState::Taken);
    // SIGKILL gives the child no chance to release anything. waitpid reaps it so its descriptors
    // are closed before the next lock attempt.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(later.lock(why), ClaimState::Owner) << "the kernel dropped the dead holder's lock";
    EXPECT_TRUE(later.listen(why)) << "the socket file it left is replaced: " << why;
}

TEST_F(ClaimTest, TheLockIsNotInheritedByProgramsTheReaderStarts)
{
    std::string why;
    Claim claim;
    ASSERT_TRUE(claim.prepare(folder_, ":9", why));
    ASSERT_EQ(claim.lock(why), ClaimState::Owner);
    ASSERT_TRUE(claim.listen(why));
    // A started program outlives the reader: sleep stands for the browser.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // If the lock's descriptor were carried across fork and exec, the sleeping program would
        // keep the lock held after release below.
        execl("/bin/sleep", "sleep", "5", static_cast<char*>(nullptr));
        // _exit on a failed exec keeps the child from running the parent's test code and exit
        // handlers.
        _exit(127);
    }
    // The pause gives the child time to start and exec before the claim is released.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    claim.release();
    Claim next;
    ASSERT_TRUE(next.prepare(folder_, ":9", why));
    EXPECT_EQ(next.lock(why), ClaimState::Owner) << "the started program holds no copy of the lock";
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

TEST_F(ClaimTest, ASocketPathTooLongForAnAddressIsRefused)
{
    std::string why;
    Claim claim;
    // On Linux sun_path holds 108 bytes, and 120 characters alone are more. The folder need not
    // exist, because prepare refuses by length first.
    EXPECT_FALSE(claim.prepare(folder_ + "/" + std::string(120, 'x'), ":0", why));
    EXPECT_NE(why.find("too long"), std::string::npos) << why;
}

}  // namespace
