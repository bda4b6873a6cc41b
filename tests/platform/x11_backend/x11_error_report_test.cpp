// The X11 screen's report of X errors, on a clock of the test's own.
#include <gtest/gtest.h>

#include "backend/x11/x11_error_report.h"

namespace platform::backend::x11 {
namespace {

using namespace std::chrono_literals;
using Clock = ErrorReport::Clock;

TEST(X11ErrorReport, TheFirstErrorOfASpellIsReportedAndTheRestCountedIntoOneLineAnInterval)
{
    ErrorReport report;
    const Clock::time_point start{};
    EXPECT_EQ(report.add("BadWindow 1", start), "BadWindow 1");
    EXPECT_EQ(report.msUntilDue(start), -1) << "nothing counted yet";
    for (int i = 2; i <= 40000; ++i) EXPECT_EQ(report.add("BadWindow " + std::to_string(i), start + 1s), "") << i;
    EXPECT_EQ(report.due(start + 59s), "");
    EXPECT_EQ(report.msUntilDue(start + 59s), 1000);
    EXPECT_EQ(report.due(start + 60s), "39999 more X errors in the last 60 s, the newest: BadWindow 40000");
    EXPECT_EQ(report.due(start + 200s), "") << "the count starts again";

    // An error within an interval of the last line is counted, and reported
    // by the next error after the interval, or by due().
    EXPECT_EQ(report.add("BadAtom", start + 61s), "");
    EXPECT_EQ(report.add("BadMatch", start + 130s), "2 more X errors in the last 70 s, the newest: BadMatch");
    EXPECT_EQ(report.msUntilDue(start + 130s), -1);

    // After a quiet interval the next error has its own line again.
    EXPECT_EQ(report.add("BadValue", start + 300s), "BadValue");
    EXPECT_EQ(report.add("BadValue", start + 301s), "");
    EXPECT_EQ(report.due(start + 360s), "1 more X error in the last 60 s, the newest: BadValue");
}

}  // namespace
}  // namespace platform::backend::x11
