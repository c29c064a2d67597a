// What the console reads after a compile: the figures of a 20 MB .bsp for the
// Limits table, against reading the file once; and the plan of the leak view
// for a map of 5,000 brushes with its point file, in CPU time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "BspBytes.h"
#include "ReadOnce.h"
#include "TempDir.h"
#include "diag/BspReader.h"
#include "diag/LeakPlan.h"

namespace {

using namespace vesk;

constexpr std::size_t kBspBytes = 20u * 1000 * 1000;
constexpr int kBrushes = 5000;

// A BSP of 20 MB whose lumps hold what a large map holds: light data and
// textures take most of it, and 2,000 entities the entity text.
std::string bigBsp() {
    test::BspBytes bsp;
    std::string entities;
    for (int i = 0; i < 2000; ++i)
        entities += "{\n\"classname\" \"light\"\n\"origin\" \"" + std::to_string(i) +
                    " 0 64\"\n\"_light\" \"255 255 255 200\"\n}\n";
    bsp.lump(diag::Lump::Entities) = entities + '\0';
    bsp.entries(diag::Lump::Planes, 20000);
    bsp.entries(diag::Lump::Vertexes, 60000);
    bsp.entries(diag::Lump::Nodes, 20000);
    bsp.entries(diag::Lump::Texinfo, 8000);
    bsp.entries(diag::Lump::Faces, 30000);
    bsp.entries(diag::Lump::Clipnodes, 30000);
    bsp.entries(diag::Lump::Leaves, 8000);
    bsp.entries(diag::Lump::MarkSurfaces, 60000);
    bsp.entries(diag::Lump::Edges, 100000);
    bsp.entries(diag::Lump::SurfEdges, 200000);
    bsp.entries(diag::Lump::Models, 400);
    bsp.lump(diag::Lump::Visibility).assign(1500000, '\x55');
    // 400 textures: their count, their offsets, then their data.
    std::string& textures = bsp.lump(diag::Lump::Textures);
    test::BspBytes::put32(textures, 400);
    for (int i = 0; i < 400; ++i)
        test::BspBytes::put32(textures, 4 + 400 * 4 + i * 10000);
    textures.resize(4 + 400 * 4 + 400 * 10000, '\x07');
    std::size_t used = diag::kBspHeaderSize;
    for (const std::string& lump : bsp.lumps)
        used += lump.size();
    bsp.lump(diag::Lump::Lighting).assign(kBspBytes > used ? kBspBytes - used : 0, '\x40');
    return bsp.bytes();
}

// 5,000 brushes of the world and of brush entities: boxes on a grid, every
// tenth one cut by a slanted plane, and a leak path of 2,000 points.
std::string bigMap() {
    std::string map = "{\n\"classname\" \"worldspawn\"\n\"mapversion\" \"220\"\n";
    const auto box = [](int x, int y, bool slanted) {
        const auto point = [](int px, int py, int pz) {
            return "( " + std::to_string(px) + " " + std::to_string(py) + " " + std::to_string(pz) +
                   " ) ";
        };
        const int x1 = x + 48;
        const int y1 = y + 48;
        std::string text = "{\n";
        const std::string axes = " [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1\n";
        text += point(x, y, 64) + point(x, y1, 64) + point(x1, y1, 64) + "STONE" + axes;
        text += point(x, y1, 0) + point(x, y, 0) + point(x1, y, 0) + "STONE" + axes;
        text += point(x, y, 64) + point(x, y, 0) + point(x, y1, 0) + "STONE" + axes;
        text += point(x1, y1, 64) + point(x1, y1, 0) + point(x1, y, 0) + "STONE" + axes;
        text += point(x1, y, 64) + point(x1, y, 0) + point(x, y, 0) + "STONE" + axes;
        text += point(x, y1, 64) + point(x, y1, 0) + point(x1, y1, 0) + "STONE" + axes;
        if (slanted)
            text += point(x1, y, 48) + point(x, y, 64) + point(x, y1, 64) + "STONE" + axes;
        return text + "}\n";
    };
    for (int i = 0; i < kBrushes * 9 / 10; ++i)
        map += box((i % 100) * 64, (i / 100) * 64, i % 10 == 0);
    map += "}\n";
    for (int i = kBrushes * 9 / 10; i < kBrushes; ++i) {
        map +=
            "{\n\"classname\" \"func_wall\"\n" + box((i % 100) * 64, (i / 100) * 64, false) + "}\n";
    }
    map += "{\n\"classname\" \"info_player_start\"\n\"origin\" \"-64 -64 32\"\n}\n";
    return map;
}

std::string bigPointFile() {
    std::string points;
    for (int i = 0; i < 2000; ++i)
        points +=
            std::to_string(-64 + (i % 2) * 8 + i * 3) + " " + std::to_string(-64 + i * 2) + " 32\n";
    return points;
}

struct Sandbox {
    test::TempDir tmp;
    std::string bsp = tmp / "big.bsp";
    std::string map = tmp / "big.map";
    std::string points = tmp / "big.pts";

    Sandbox() {
        tmp.write("big.bsp", bigBsp());
        tmp.write("big.map", bigMap());
        tmp.write("big.pts", bigPointFile());
    }
};

Sandbox& sandbox() {
    static Sandbox box;
    return box;
}

void ReadBspLimits20MB(benchmark::State& state) {
    const std::string& path = sandbox().bsp;
    for (auto _ : state) {
        const diag::BspRead read = diag::readBspFile(path);
        if (!read.error.empty() || read.counts.entities != 2000) {
            state.SkipWithError(("the BSP was not read: " + read.error).c_str());
            break;
        }
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(ReadBspLimits20MB)->Unit(benchmark::kMillisecond);

// The baseline: the same file read once, in 64 KB chunks.
void ReadBspOnce(benchmark::State& state) {
    const std::string& path = sandbox().bsp;
    std::string buffer;
    for (auto _ : state) {
        const std::size_t total = bench::readFileOnce(path, buffer);
        if (total < kBspBytes) {
            state.SkipWithError("the BSP is short");
            break;
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(ReadBspOnce)->Unit(benchmark::kMillisecond);

// What the leak window's worker does before the plan is drawn.
void LeakPlan5000Brushes(benchmark::State& state) {
    const Sandbox& box = sandbox();
    for (auto _ : state) {
        const diag::LeakPlan plan = diag::readLeakPlan(box.map, box.points);
        if (plan.brushes.size() != static_cast<std::size_t>(kBrushes) || plan.path.empty() ||
            !plan.problems.empty()) {
            state.SkipWithError("the plan did not take every brush and the path");
            break;
        }
        benchmark::DoNotOptimize(plan);
    }
}
BENCHMARK(LeakPlan5000Brushes)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
