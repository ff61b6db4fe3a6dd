// twad.exe's choice to hold the credits after the end: only in a console
// made for it alone, which closes with it.
#include <gtest/gtest.h>

#include "../../platform/windows/own_console.h"

namespace {

TEST(OwnConsole, HoldsTheEndOnlyAloneInAWindowOfItsOwn) {
    const struct {
        unsigned long attached;
        bool window_shown;
        bool holds;
        const char* where;
    } CASES[] = {
        {1, true, true, "a double-click in Explorer, a shortcut, start twad"},
        {2, true, false, "cmd or PowerShell, which stay attached"},
        {3, true, false, "a batch file run from cmd"},
        {1, false, false, "a hidden or no window: a terminal's pseudo-console, wine on a terminal"},
        {0, true, false, "the process list could not be read"},
    };
    for (const auto& c : CASES) EXPECT_EQ(holds_the_end(c.attached, c.window_shown), c.holds) << c.where;
}

}  // namespace
