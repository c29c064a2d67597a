#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "TempDir.h"
#include "TestPaths.h"
#include "changes/PlanDecision.h"

namespace vesk::test {

namespace {

using history::Plan;

const std::string kFolder = std::string(VESK_FIXTURES_DIR) + "/changes/";

std::string fixture(const std::string& name) {
    std::ifstream in(kFolder + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_FALSE(text.str().empty()) << name;
    return text.str();
}

// What the real tools said of each case (capture-plans.py): whether
// hlcsg -onlyents on the base .bsp gives the .bsp a full compile gives.
std::map<std::string, bool> toolVerdicts() {
    std::map<std::string, bool> verdicts;
    std::istringstream lines(fixture("tools-plans.txt"));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string name, verdict;
        words >> name >> verdict;
        verdicts[name] = verdict == "onlyents-suffices";
    }
    return verdicts;
}

constexpr const char* kBatch =
    "qcsg.exe /maps/base\r\nqbsp2.exe /maps/base\r\nvis.exe /maps/base\r\n"
    "qrad.exe -extra /maps/base\r\nCOPY /maps/base.bsp /hl/maps\r\n"
    "COPY /maps/base.pts /hl/maps\r\n";
constexpr const char* kInputs = "1000 5 /tools/qcsg.exe\n2000 6 /tools/qbsp2.exe\n";

changes::Compared lastCompile() {
    return {kBatch, kInputs, fixture("base.map"), 4096, 77};
}

}  // namespace

// Every case map against base.map, all else alike: the plan, and the first
// difference named when it is a full compile. A case the tools said needs a
// full compile must get one.
TEST(PlanTable, MapCasesAgainstTheToolsVerdicts) {
    struct Case {
        const char* map;
        Plan plan;
        const char* reason;  // a part of the reason for a full compile
    };
    const Case cases[] = {
        {"base", Plan::CopyOnly, ""},
        {"targetname", Plan::EntitiesOnly, ""},
        {"added-without-origin", Plan::EntitiesOnly, ""},
        {"reformatted", Plan::EntitiesOnly, ""},
        // Inside the sealed room the new origin changes nothing, but hlbsp
        // reads it: elsewhere it could keep a void or make a leak.
        {"added-with-origin", Plan::Full, "entity 8 (info_target) was added: its origin"},
        {"brush-moved", Plan::Full, "brush 6 of entity 0 changed"},
        {"brush-entity-key", Plan::Full, "the key \"speed\" of entity 3 (func_door) changed"},
        {"light-brightness", Plan::Full, "entity 2 (light) changed: the compile tools read"},
        {"spot-target-renamed", Plan::Full,
         "entity 6 (info_target) changed: its targetname \"aim\" is followed"},
    };
    const auto verdicts = toolVerdicts();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        changes::Compared now = lastCompile();
        now.mapText = fixture(std::string(c.map) + ".map");
        const changes::Decision decision = changes::decide(lastCompile(), now);
        EXPECT_EQ(decision.plan, c.plan) << decision.reason;
        EXPECT_NE(decision.reason.find(c.reason), std::string::npos) << decision.reason;
        ASSERT_EQ(verdicts.count(c.map), 1U);
        if (!verdicts.at(c.map)) {
            EXPECT_EQ(c.plan, Plan::Full) << "the tools need a full compile here";
        }
    }
}

// The same map, with one thing of the compile changed.
TEST(PlanTable, OptionsToolsAndBsp) {
    struct Case {
        const char* name;
        void (*change)(changes::Compared&);
        const char* reason;
    };
    const Case cases[] = {
        {"changed option",
         [](changes::Compared& c) {
             c.fullBatch.replace(c.fullBatch.find("-extra"), 6, "-bounce 4");
         },
         "the options changed: qrad.exe -bounce 4 /maps/base"},
        {"tool dropped",
         [](changes::Compared& c) { c.fullBatch.erase(c.fullBatch.find("vis.exe"), 20); },
         "the options changed"},
        {"replaced tool program",
         [](changes::Compared& c) {
             c.inputs = "1000 5 /tools/qcsg.exe\n2100 9 /tools/qbsp2.exe\n";
         },
         "the tool program /tools/qbsp2.exe changed"},
        {"missing tool program",
         [](changes::Compared& c) {
             c.inputs = "1000 5 /tools/qcsg.exe\n-1 -1 /tools/qbsp2.exe\n";
         },
         "/tools/qbsp2.exe is missing"},
        {"deleted .bsp",
         [](changes::Compared& c) {
             c.bspSize.reset();
             c.bspStamp.reset();
         },
         "the .bsp of that compile is gone"},
        {"rewritten .bsp", [](changes::Compared& c) { c.bspStamp = 78; },
         "the .bsp was written since that compile"},
        {"unreadable map", [](changes::Compared& c) { c.mapText += "{\n\"classname\" \"x\"\n"; },
         "the map cannot be read: line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        changes::Compared now = lastCompile();
        c.change(now);
        const changes::Decision decision = changes::decide(lastCompile(), now);
        EXPECT_EQ(decision.plan, Plan::Full);
        EXPECT_NE(decision.reason.find(c.reason), std::string::npos) << decision.reason;
    }
}

// A COPY line says where the .bsp goes, not what it holds: another target
// is still "nothing changed".
TEST(PlanTable, CopyLinesDoNotCount) {
    changes::Compared now = lastCompile();
    now.fullBatch.replace(now.fullBatch.find("/hl/maps"), 8, "/other");
    EXPECT_EQ(changes::decide(lastCompile(), now).plan, Plan::CopyOnly);
}

TEST(PlanTable, StampsRoundTripThroughText) {
    TempDir dir;
    dir.write("tool", "12345");
    const std::vector<changes::FileStamp> files = {changes::stampFile(dir / "tool"),
                                                   changes::stampFile(dir / "gone"),
                                                   {"/a path/with blanks", 3, 4}};
    EXPECT_EQ(files[0].size, 5);
    EXPECT_GT(files[0].stamp, 0);
    EXPECT_EQ(files[1].size, -1);
    EXPECT_EQ(changes::stampsFromText(changes::stampText(files)), files);
}

}  // namespace vesk::test
