/*
 * Compares small maps built as text and checks whether the comparison says that updating the
 * entities is enough, together with the words of its reason. Both texts go through scanMapModel,
 * and compareMaps takes the two models, the earlier map first. The helpers put the same worldspawn
 * in front of both sides, so that in the table a difference can only come from the entities after
 * it. The later tests cover worldspawn itself and the list of changes that goes with an
 * entities-only result.
 */
#include <gtest/gtest.h>

#include <string>

#include "changes/MapComparison.h"

namespace vesk::test {

namespace {

// One brush of three faces with its own braces and a final newline, so it can follow the key lines
// of any entity. The same text goes on both sides, so brushes differ only where a test adds one.
constexpr const char* kBrush =
    "{\n( 0 0 64 ) ( 0 64 64 ) ( 64 64 64 ) stone 0 0 0 1 1\n"
    "( 0 64 0 ) ( 0 0 0 ) ( 64 0 0 ) stone 0 0 0 1 1\n"
    "( 0 0 64 ) ( 0 0 0 ) ( 0 64 0 ) stone 0 0 0 1 1\n}\n";

std::string world() {
    return std::string("{\n\"classname\" \"worldspawn\"\n") + kBrush + "}\n";
}

// The keys must be whole lines that end in a newline; brushes may follow them in the same string.
std::string entity(const std::string& keys) {
    return "{\n" + keys + "}\n";
}

// World comes first on both sides and is entity 0, so the first entity a test passes is the
// "entity 1" of the messages.
changes::MapComparison compare(const std::string& before, const std::string& after) {
    return changes::compareMaps(changes::scanMapModel(world() + before),
                                changes::scanMapModel(world() + after));
}

}  // namespace

// The rules taken from the tools' sources, one case each: the plan and the
// words of the reason.
TEST(MapComparison, WhatTheToolsRead) {
    struct Case {
        const char* name;
        std::string before;
        std::string after;
        bool entitiesOnly;
        // Part of the expected reason. An empty text is found in any string, so those cases rest
        // on entitiesOnly alone.
        const char* reason;
    };
    const std::string target = "\"classname\" \"info_target\"\n\"origin\" \"1 2 3\"\n";
    // The target named name, and a brush entity whose key follows the name "x".
    const auto named = [&](const std::string& name, const std::string& key) {
        // The brush entity keeps the value "x" on both sides. Going from named("x", ...) to
        // named("y", ...) therefore changes just the target's name, and the reason is about the
        // old name, which the key still follows.
        return entity(target + R"("targetname" ")" + name + "\"\n") +
               entity("\"classname\" \"func_wall\"\n\"" + key + "\" \"x\"\n" + kBrush);
    };
    const Case cases[] = {
        {"a key no tool reads", entity("\"classname\" \"ambient_generic\"\n\"health\" \"5\"\n"),
         entity("\"classname\" \"ambient_generic\"\n\"health\" \"9\"\n"), true, ""},
        {"an origin moved", entity(target),
         entity("\"classname\" \"info_target\"\n\"origin\" \"1 2 4\"\n"), false,
         "its origin is read by hlbsp"},
        {"a class changed", entity(target),
         entity("\"classname\" \"info_null\"\n\"origin\" \"1 2 3\"\n"), false,
         "its key \"classname\""},
        {"a compile hint", entity(target), entity(target + "\"zhlt_studioshadow\" \"1\"\n"), false,
         "the compile tools read this entity"},
        {"a key starting with _", entity(target), entity(target + "\"_light\" \"1\"\n"), false,
         "its key \"_light\""},
        {"a switchable texlight's name",
         entity(target + "\"style\" \"-1\"\n\"targetname\" \"a\"\n"),
         entity(target + "\"style\" \"-1\"\n\"targetname\" \"b\"\n"), false,
         "the compile tools read this entity"},
        {"a light in capitals", entity("\"classname\" \"LIGHT\"\n\"health\" \"1\"\n"),
         entity("\"classname\" \"LIGHT\"\n\"health\" \"2\"\n"), false, "entity 1 (LIGHT) changed"},
        {"a name a light_origin follows", named("x", "light_origin"), named("y", "light_origin"),
         false, "its targetname \"x\" is followed"},
        {"a name a Light_Origin follows", named("x", "Light_Origin"), named("y", "Light_Origin"),
         false, "its targetname \"x\" is followed"},
        {"a name nothing follows", entity(target + "\"targetname\" \"x\"\n"),
         entity(target + "\"targetname\" \"y\"\n"), true, ""},
        {"a point entity removed", entity(target) + entity("\"classname\" \"multisource\"\n"),
         entity(target), true, ""},
        {"an entity with brushes added", "",
         entity(std::string("\"classname\" \"func_wall\"\n") + kBrush), false,
         "entity 1 (func_wall) with brushes was added"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const changes::MapComparison result = compare(c.before, c.after);
        EXPECT_EQ(result.entitiesOnly, c.entitiesOnly) << result.reason;
        EXPECT_NE(result.reason.find(c.reason), std::string::npos) << result.reason;
    }
}

// These maps go to compareMaps directly, because compare() would give both sides the same
// worldspawn.
TEST(MapComparison, WorldspawnKeysAndBrushCounts) {
    const auto before = changes::scanMapModel(world());
    auto changed = changes::scanMapModel("{\n\"classname\" \"worldspawn\"\n\"wad\" \"a.wad\"\n" +
                                         std::string(kBrush) + "}\n");
    EXPECT_EQ(changes::compareMaps(before, changed).reason,
              "the key \"wad\" of entity 0 (worldspawn) changed, and it has brushes");
    // The added brush is a copy of the first, so nothing but the count, 2 against 1, tells the
    // maps apart.
    changed = changes::scanMapModel("{\n\"classname\" \"worldspawn\"\n" + std::string(kBrush) +
                                    kBrush + "}\n");
    EXPECT_EQ(changes::compareMaps(before, changed).reason,
              "entity 0 (worldspawn) has 2 brushes, 1 before");
}

TEST(MapComparison, NamesTheChangesAnUpdateTakes) {
    const auto result =
        compare(entity("\"classname\" \"trigger_relay\"\n\"target\" \"a\"\n\"delay\" \"1\"\n"),
                entity("\"classname\" \"trigger_relay\"\n\"target\" \"b\"\n\"delay\" \"2\"\n"));
    ASSERT_TRUE(result.entitiesOnly) << result.reason;
    // An assertion, since changes[0] below must not be read from an empty list.
    ASSERT_EQ(result.changes.size(), 1U);
    // Both changed keys share one line for their entity, and "delay" comes before "target"
    // although the map writes them the other way round.
    EXPECT_EQ(result.changes[0], "entity 1 (trigger_relay): \"delay\", \"target\" changed");
}

}  // namespace vesk::test
