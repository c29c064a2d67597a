#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs each for a
# bounded time. New inputs go to build-fuzz/corpus; the seeds in fuzz/corpus
# are only read.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${FUZZ_SECONDS:-45}
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR=$PWD
fi
CXX=clang++ cmake -S . -B build-fuzz "${launcher[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVESK_BUILD_FUZZ=ON -DVESK_BUILD_TESTS=OFF -DVESK_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j2 --target ini_reader_fuzz wad_list_fuzz rtf_reader_fuzz batch_text_fuzz \
    map_scanner_fuzz wad_reader_fuzz \
    console_events_fuzz bsp_reader_fuzz
run() {
    local target=$1 seeds=$2
    mkdir -p "build-fuzz/corpus/$target"
    echo "== $target (${SECONDS_EACH}s)"
    "build-fuzz/bin/$target" -max_total_time="$SECONDS_EACH" -max_len=4096 -print_final_stats=1 \
        -artifact_prefix=build-fuzz/ \
        "build-fuzz/corpus/$target" "fuzz/corpus/$seeds"
}
run ini_reader_fuzz ini
run wad_list_fuzz wad
run rtf_reader_fuzz rtf
run batch_text_fuzz batch
run map_scanner_fuzz map
run wad_reader_fuzz wad3
run console_events_fuzz events
run bsp_reader_fuzz bsp
