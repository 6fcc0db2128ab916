/*
 * Feeds a table of argument lists to ParseCommandLine and compares both resulting start options
 * with each row.
 */
#include <gtest/gtest.h>

#include "app/command_line.h"

namespace varkel::app {
namespace {

struct CommandLineCase {
    QStringList arguments;
    bool destroy;
    // Stays true even for a lone "Destroy"; only a lone "Hide" clears it.
    bool firstShow;
};

TEST(CommandLine, OnlyASingleExactArgumentCounts) {
    // Near misses in case, spacing, dashes or count must give the same options as an empty list:
    // false, true.
    const CommandLineCase cases[] = {
        {{}, false, true},
        {{"Destroy"}, true, true},
        {{"Hide"}, false, false},
        {{"hide"}, false, true},
        {{"DESTROY"}, false, true},
        {{"Hide", "x"}, false, true},
        {{"Destroy", "Hide"}, false, true},
        {{" Hide"}, false, true},
        {{"--Hide"}, false, true},
    };
    for (const CommandLineCase& c : cases) {
        const StartOptions options = ParseCommandLine(c.arguments);
        // The joined arguments tell which row failed, as in "Hide,x"; the loop goes on to the
        // remaining rows.
        EXPECT_EQ(options.destroy, c.destroy) << c.arguments.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(options.firstShow, c.firstShow) << c.arguments.join(QLatin1Char(',')).toStdString();
    }
}

}  // namespace
}  // namespace varkel::app
