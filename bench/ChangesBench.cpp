// Compile only what changed: deciding the plan for a 5 MB map whose one
// point entity changed its targetname, against the checks' map reader going
// over both maps.
#include <benchmark/benchmark.h>

#include <string>

#include "changes/PlanDecision.h"
#include "checks/MapScan.h"

namespace {

using namespace vesk;

// About 5 MB: a worldspawn of six-sided brushes, then as many point
// entities as brushes, each with an origin and a targetname.
std::string bigMap(const std::string& renamed) {
    std::string map =
        "{\n\"classname\" \"worldspawn\"\n\"wad\" \"a.wad\"\n\"mapversion\" \"220\"\n";
    std::string entities;
    for (int brush = 0; map.size() + entities.size() < std::size_t{5} * 1000 * 1000; ++brush) {
        const std::string x = std::to_string(brush % 512 * 16);
        const std::string y = std::to_string(brush / 512 * 16);
        map += "{\n";
        for (int face = 0; face < 6; ++face) {
            map.append("( ").append(x).append(" ").append(y).append(" 0 ) ( ").append(x);
            map.append(" ").append(y).append(" 16 ) ( ").append(x).append(" 16 ").append(y);
            map.append(" ) STONE").append(std::to_string(face));
            map.append(" [ 0 1 0 0 ] [ 0 0 -1 0 ] 0 1 1\n");
        }
        map += "}\n";
        if (brush % 8 == 0) {
            const std::string name = brush == 800 ? renamed : "t" + std::to_string(brush);
            entities.append("{\n\"classname\" \"info_target\"\n\"targetname\" \"").append(name);
            entities.append("\"\n\"origin\" \"").append(x).append(" ").append(y);
            entities.append(" 64\"\n}\n");
        }
    }
    return map + "}\n" + entities;
}

struct Maps {
    changes::Compared last;
    changes::Compared now;
    Maps() {
        const std::string batch =
            "hlcsg /maps/big\r\nhlbsp /maps/big\r\nhlvis /maps/big\r\n"
            "hlrad /maps/big\r\nCOPY /maps/big.bsp /hl/maps\r\n";
        last = {batch, "1 2 /tools/hlcsg\n", bigMap("t800"), 100, 200};
        now = {batch, "1 2 /tools/hlcsg\n", bigMap("t800b"), 100, 200};
    }
};

const Maps& maps() {
    static const Maps kMaps;
    return kMaps;
}

void DecidePlan5MB(benchmark::State& state) {
    const Maps& m = maps();
    for (auto _ : state) {
        const changes::Decision decision = changes::decide(m.last, m.now);
        if (decision.plan != history::Plan::EntitiesOnly) {
            state.SkipWithError(("not an entities-only plan: " + decision.reason).c_str());
            break;
        }
        benchmark::DoNotOptimize(decision);
    }
    state.counters["map_mb"] = static_cast<double>(m.now.mapText.size()) / 1e6;
}
BENCHMARK(DecidePlan5MB)->Unit(benchmark::kMillisecond)->Iterations(3);

// The baseline: the checks' map reader over the same two maps.
void ScanBothMaps(benchmark::State& state) {
    const Maps& m = maps();
    for (auto _ : state) {
        benchmark::DoNotOptimize(checks::scanMap(m.last.mapText));
        benchmark::DoNotOptimize(checks::scanMap(m.now.mapText));
    }
}
BENCHMARK(ScanBothMaps)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
