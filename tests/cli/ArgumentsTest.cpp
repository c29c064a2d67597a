// Reading the command line: the forms an option takes, and what is a map.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/Arguments.h"

namespace vesk::test {
namespace {

TEST(Arguments, OptionsTakeTheirValueNextOrAfterAnEqualsSign) {
    struct Case {
        std::vector<std::string> args;
        cli::Arguments expected;
    };
    // Starts from a default Arguments, so an option that a case does not set is compared with its
    // default value.
    const auto compile = [](std::vector<std::string> maps) {
        cli::Arguments a;
        a.command = cli::Command::Compile;
        a.maps = std::move(maps);
        return a;
    };
    cli::Arguments full = compile({"a.map", "b.map"});
    full.settings = "fine";
    full.tools = "/t";
    full.bsp = "/b";
    full.junit = "r.xml";
    full.keepGoing = true;
    full.json = true;
    full.jobs = 3;
    cli::Arguments jobs4 = compile({"a.map"});
    jobs4.jobs = 4;
    // After a bare -- the rest are maps, so --json lands in maps and the json flag keeps its
    // default.
    cli::Arguments dashed = compile({"-odd.map", "--json"});
    cli::Arguments check;
    check.command = cli::Command::Check;
    check.maps = {"a.map"};
    check.json = true;
    const Case cases[] = {
        {{"compile", "--settings", "fine", "a.map", "--tools=/t", "--bsp", "/b", "--junit=r.xml",
          "--keep-going", "--json", "--jobs", "3", "b.map"},
         full},
        {{"compile", "-j4", "a.map"}, jobs4},
        {{"compile", "-j", "4", "a.map"}, jobs4},
        {{"compile", "--", "-odd.map", "--json"}, dashed},
        {{"check", "a.map", "--json"}, check},
    };
    // Compares field by field, so a failure names the field that differs, and the trace adds the
    // arguments that led to it.
    for (const Case& c : cases) {
        const cli::Arguments a = cli::parseArguments(c.args);
        SCOPED_TRACE(::testing::PrintToString(c.args));
        EXPECT_EQ(a.command, c.expected.command);
        EXPECT_EQ(a.maps, c.expected.maps);
        EXPECT_EQ(a.settings, c.expected.settings);
        EXPECT_EQ(a.tools, c.expected.tools);
        EXPECT_EQ(a.bsp, c.expected.bsp);
        EXPECT_EQ(a.junit, c.expected.junit);
        EXPECT_EQ(a.keepGoing, c.expected.keepGoing);
        EXPECT_EQ(a.json, c.expected.json);
        EXPECT_EQ(a.jobs, c.expected.jobs);
    }
}

}  // namespace
}  // namespace vesk::test
