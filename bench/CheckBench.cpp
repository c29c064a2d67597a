// The checks run before a compile, on a 20 MB map with a WAD named by a
// Windows path, against reading the map file once.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ReadOnce.h"
#include "TempDir.h"
#include "WadBytes.h"
#include "checks/PreFlight.h"

namespace {

using namespace vesk;

// 20 MB of six-sided Valve 220 brushes over 300 textures, of which the WAD
// holds 290, in one worldspawn.
struct Sandbox {
    test::TempDir tmp;
    checks::CheckSettings settings;

    Sandbox() {
        std::vector<std::string> names;
        for (int i = 0; i < 300; ++i)
            names.push_back("TEX" + std::to_string(i));
        tmp.write("hl/hl_linux", "");
        tmp.write("hl/valve/halflife.wad",
                  test::wadBytes(std::vector<std::string>(names.begin(), names.end() - 10)));
        tmp.mkdir("hl/valve/maps");
        tmp.mkdir("tools");
        std::string map =
            "{\n\"classname\" \"worldspawn\"\n\"wad\" \"/half-life/valve/halflife.wad\"\n"
            "\"mapversion\" \"220\"\n";
        for (std::size_t brush = 0; map.size() < 20u * 1000 * 1000; ++brush) {
            map += "{\n";
            for (int face = 0; face < 6; ++face) {
                map += "( -64 -64 -16 ) ( -64 -63 -16 ) ( -64 -64 -15 ) " +
                       names[(brush * 6 + face) % names.size()] +
                       " [ 0 1 0 0 ] [ 0 0 -1 0 ] 0 1 1\n";
            }
            map += "}\n";
        }
        map += "}\n";
        tmp.write("maps/big.map", map);
        settings.mapFile = tmp / "maps/big.map";
        settings.bspFolder = tmp / "hl/valve/maps";
        settings.toolsFolder = tmp / "tools";
        settings.halfLifeProgram = tmp / "hl/hl_linux";
    }
};

Sandbox& sandbox() {
    static Sandbox box;
    return box;
}

void Checks20MB(benchmark::State& state) {
    const checks::CheckSettings& settings = sandbox().settings;
    for (auto _ : state) {
        const checks::CheckResult result = checks::runChecks(settings);
        if (result.problems.size() != 10) {
            state.SkipWithError("the checks did not find the 10 missing textures");
            break;
        }
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(Checks20MB)->Unit(benchmark::kMillisecond)->Iterations(3);

// The baseline: the map file read once, in the chunks the map reader uses.
void ReadMapOnce(benchmark::State& state) {
    const std::string path = sandbox().settings.mapFile;
    std::string buffer;
    for (auto _ : state)
        benchmark::DoNotOptimize(bench::readFileOnce(path, buffer));
}
BENCHMARK(ReadMapOnce)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
