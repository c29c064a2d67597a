#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The plan of a leak: the map's brushes as polygons, computed from their
// planes, and the point file's path from the entity where the leak starts
// out to the void. Read from the .map and .pts files; bounded whatever the
// input.
namespace vesk::diag {

using Vec3 = std::array<double, 3>;

struct Plane {
    Vec3 normal{};
    double dist = 0;  // the brush is where dot(normal, x) <= dist
};

// The plane through three points as a map writes them (clockwise seen from
// outside the brush); false when they lie on one line.
bool planeOf(const Vec3& a, const Vec3& b, const Vec3& c, Plane& out);

// The faces of a convex brush: for each plane, a large square on it clipped
// by all the others. A plane that leaves nothing gives no face.
std::vector<std::vector<Vec3>> brushPolygons(const std::vector<Plane>& planes);

struct PlanBrush {
    std::size_t entity = 0;  // the entity's number in the map, from 0
    std::size_t brush = 0;   // the brush's number in its entity, from 0
    std::vector<std::vector<Vec3>> faces;
};

struct PlanEntity {
    std::size_t number = 0;
    std::string classname;
    bool hasOrigin = false;
    Vec3 origin{};
};

struct LeakPlan {
    std::vector<PlanBrush> brushes;    // of the world and the brush entities
    std::vector<PlanEntity> entities;  // those with an origin
    std::vector<Vec3> path;            // the leak's path, corners only
    // What could not be read: "entity 3, brush 2: its planes enclose
    // nothing", "the point file: line 4 is not three numbers".
    std::vector<std::string> problems;
    std::string error;  // the map could not be read at all
};

struct PlanLimits {
    std::size_t maxBrushes = 1u << 18;
    std::size_t maxFaces = 128;  // planes of one brush
    std::size_t maxPathPoints = 1u << 20;
    std::size_t maxToken = 4096;
};

// Reads the brushes and point entities of a map's text.
LeakPlan planOfMap(std::string_view text, const PlanLimits& limits = {});

// The corners of a point file's path: its points, with those that lie on a
// straight line between their neighbours left out. Adds to problems what it
// cannot read.
std::vector<Vec3> pathOfPoints(std::string_view text, std::vector<std::string>& problems,
                               const PlanLimits& limits = {});

// Reads mapPath and pointPath (either may be empty) into a plan.
LeakPlan readLeakPlan(const std::string& mapPath, const std::string& pointPath,
                      const PlanLimits& limits = {});

}  // namespace vesk::diag
