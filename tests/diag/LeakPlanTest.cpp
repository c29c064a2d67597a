/*
 * Parses small map texts and a fixture pair into leak plans and checks the resulting geometry,
 * entities and path. The tests call planOfMap() on text, pathOfPoints() on point lines, and
 * readLeakPlan() on files, which yields both results in one plan. A plan's error is expected empty
 * whenever the map text could be read to its end, while problems lists single brushes or lines
 * that were left out. Corner coordinates are compared through boundsOf() and expectNear(), so the
 * tests do not depend on the order of a face's corners.
 */
#include "TestPaths.h"
#include "diag/LeakPlan.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vesk::test {
namespace {

using diag::Vec3;

// The smallest box around every corner of a brush's faces.
std::pair<Vec3, Vec3> boundsOf(const diag::PlanBrush& brush) {
    // The box starts inside out, so the first corner replaces both ends on each axis. A brush
    // without faces would come back with lo above hi.
    Vec3 lo{1e9, 1e9, 1e9};
    Vec3 hi{-1e9, -1e9, -1e9};
    for (const auto& face : brush.faces) {
        for (const Vec3& p : face) {
            for (std::size_t i = 0; i < 3; ++i) {
                lo[i] = std::min(lo[i], p[i]);
                hi[i] = std::max(hi[i], p[i]);
            }
        }
    }
    return {lo, hi};
}

void expectNear(const Vec3& a, const Vec3& b) {
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(a[i], b[i], 0.01) << "axis " << i;
}

TEST(LeakPlan, BrushFacesAreTheirPlanesClippedByEachOther) {
    // A box in the classic face format, and a wedge (a box cut by a slope)
    // in the Valve 220 format.
    const std::string map =
        "// a comment\n"
        "{\n\"classname\" \"worldspawn\"\n"
        "{\n"
        "( -64 -64 32 ) ( -64 64 32 ) ( 64 64 32 ) stone 0 0 0 1 1\n"
        "( -64 64 0 ) ( -64 -64 0 ) ( 64 -64 0 ) stone 0 0 0 1 1\n"
        "( -64 -64 32 ) ( -64 -64 0 ) ( -64 64 0 ) stone 0 0 0 1 1\n"
        "( 64 64 32 ) ( 64 64 0 ) ( 64 -64 0 ) stone 0 0 0 1 1\n"
        "( 64 -64 32 ) ( 64 -64 0 ) ( -64 -64 0 ) stone 0 0 0 1 1\n"
        "( -64 64 32 ) ( -64 64 0 ) ( 64 64 0 ) stone 0 0 0 1 1\n"
        "}\n"
        "{\n"
        "( 0 0 0 ) ( 0 64 0 ) ( 64 64 64 ) stone [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1\n"
        "( 0 64 0 ) ( 0 0 0 ) ( 64 0 0 ) stone [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1\n"
        "( 64 64 64 ) ( 64 64 0 ) ( 64 0 0 ) stone [ 0 1 0 0 ] [ 0 0 -1 0 ] 0 1 1\n"
        "( 64 0 64 ) ( 64 0 0 ) ( 0 0 0 ) stone [ 1 0 0 0 ] [ 0 0 -1 0 ] 0 1 1\n"
        "( 0 64 64 ) ( 0 64 0 ) ( 64 64 0 ) stone [ 1 0 0 0 ] [ 0 0 -1 0 ] 0 1 1\n"
        "}\n}\n"
        "{\n\"classname\" \"info_player_start\"\n\"origin\" \"0 0 36\"\n}\n";
    const diag::LeakPlan plan = diag::planOfMap(map);
    // This must be an ASSERT, as the code below indexes the brushes and would read past the end of
    // an empty plan.
    ASSERT_EQ(plan.error, "");
    EXPECT_TRUE(plan.problems.empty());
    ASSERT_EQ(plan.brushes.size(), 2u);

    const diag::PlanBrush& box = plan.brushes[0];
    ASSERT_EQ(box.faces.size(), 6u);
    // Each side of the box is cut by its four neighbours, which leaves four corners.
    for (const auto& face : box.faces)
        EXPECT_EQ(face.size(), 4u);
    const auto [lo, hi] = boundsOf(box);
    expectNear(lo, {-64, -64, 0});
    expectNear(hi, {64, 64, 32});

    // The wedge: a slope, a floor, a high end and two triangles.
    const diag::PlanBrush& wedge = plan.brushes[1];
    // Brushes are numbered from 0 within their entity, so the second one is 1.
    EXPECT_EQ(wedge.brush, 1u);
    ASSERT_EQ(wedge.faces.size(), 5u);
    std::vector<std::size_t> corners;
    for (const auto& face : wedge.faces)
        corners.push_back(face.size());
    // Sorting keeps the check independent of face order. The slope is the plane z = x, so the
    // sides at y = 0 and y = 64 are triangles, such as (0,0,0), (64,0,0), (64,0,64), and the other
    // three faces have four corners.
    std::sort(corners.begin(), corners.end());
    EXPECT_EQ(corners, (std::vector<std::size_t>{3, 3, 4, 4, 4}));
    const auto [wlo, whi] = boundsOf(wedge);
    expectNear(wlo, {0, 0, 0});
    expectNear(whi, {64, 64, 64});

    // The map has two entities but only one is listed, as worldspawn is left out. It still takes
    // number 0, so the player start is number 1.
    ASSERT_EQ(plan.entities.size(), 1u);
    EXPECT_EQ(plan.entities[0].classname, "info_player_start");
    EXPECT_EQ(plan.entities[0].number, 1u);
    expectNear(plan.entities[0].origin, {0, 0, 36});
}

TEST(LeakPlan, DrawsTheLeakFixtureWithItsPath) {
    const diag::LeakPlan plan =
        diag::readLeakPlan(VESK_FIXTURES_DIR "/diag/leak.map", VESK_FIXTURES_DIR "/diag/leak.pts");
    ASSERT_EQ(plan.error, "");
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(plan.problems.empty()) << plan.problems.front();
    // The room without its north wall: five brushes of six faces.
    ASSERT_EQ(plan.brushes.size(), 5u);
    for (const diag::PlanBrush& brush : plan.brushes)
        EXPECT_EQ(brush.faces.size(), 6u);
    // Brush 0 is the floor slab, 16 units thick with its top at z = 0.
    const auto [lo, hi] = boundsOf(plan.brushes[0]);
    expectNear(lo, {-272, -272, -16});
    expectNear(hi, {272, 272, 0});
    ASSERT_EQ(plan.entities.size(), 2u);
    EXPECT_EQ(plan.entities[1].classname, "light");

    // The 712 points of the file, every 2 units, are a few corners from the
    // gap in the north wall round the outside of the room.
    ASSERT_GE(plan.path.size(), 2u);
    // The bound is loose on purpose of the check: it holds only if points along a straight run
    // were merged, whatever the exact number of corners.
    EXPECT_LT(plan.path.size(), 100u);
    expectNear(plan.path.front(), {0, 272, 128});
    expectNear(plan.path.back(), {281.871014, -272.045949, 128});
}

TEST(LeakPlan, NamesWhatItCannotRead) {
    const std::string map =
        "{\n\"classname\" \"worldspawn\"\n"
        "{\n( 0 0 0 ) ( 0 0 0 ) ( 1 1 1 ) flat 0 0 0 1 1\n}\n"
        "{\n( 0 0 0 ) ( 1 x 0 ) ( 1 1 1 ) bad 0 0 0 1 1\n}\n"
        "{\n( 0 0 0 ) ( 0 64 0 ) ( 64 64 0 ) up 0 0 0 1 1\n"
        "( 0 64 16 ) ( 0 0 16 ) ( 64 0 16 ) apart 0 0 0 1 1\n}\n"
        "}\n";
    // Brush 0 repeats a point, so its three points span no plane, and brush 1 has a letter for a
    // number. In brush 2 the first face bounds the solid to z <= 0 and the second to z >= 16, so
    // no space satisfies both.
    const diag::LeakPlan plan = diag::planOfMap(map);
    EXPECT_EQ(plan.error, "");
    EXPECT_TRUE(plan.brushes.empty());
    // Unreadable brushes are reported and left out without ending the read, and they still use up
    // a number, which keeps the numbers in step with the map text.
    EXPECT_EQ(plan.problems, (std::vector<std::string>{
                                 "entity 0, brush 0: a face that is not three points on a plane",
                                 "entity 0, brush 1: a face that is not three points on a plane",
                                 "entity 0, brush 2: its planes enclose nothing"}));

    EXPECT_EQ(diag::planOfMap("{\n\"classname\" \"worldspawn\"\n{\n").error,
              "line 4: the map ends inside a brush");
    EXPECT_EQ(diag::planOfMap("x").error, "line 1: expected { to open an entity");

    std::vector<std::string> problems;
    // The point (4,0,0) lies on the straight run from (0,0,0) to (8,0,0) and is dropped, while
    // (8,0,0) stays because the path turns there. The blank line is skipped without a problem, but
    // the line with two numbers is reported.
    const auto path = diag::pathOfPoints("0 0 0\n1 2\n\n4 0 0\n8 0 0\n8 5 0\n", problems);
    EXPECT_EQ(path, (std::vector<Vec3>{{0, 0, 0}, {8, 0, 0}, {8, 5, 0}}));
    EXPECT_EQ(problems, std::vector<std::string>{"the point file: line 2 is not three numbers"});

    // A map that cannot be opened is the plan's error, but a missing point file is only a problem.
    // Both are reported from one call.
    const diag::LeakPlan missing = diag::readLeakPlan("/nonexistent/x.map", "/nonexistent/x.pts");
    EXPECT_EQ(missing.error, "cannot open /nonexistent/x.map");
    EXPECT_EQ(missing.problems,
              std::vector<std::string>{"the point file: cannot open /nonexistent/x.pts"});
}

}  // namespace
}  // namespace vesk::test
