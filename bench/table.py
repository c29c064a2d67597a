#!/usr/bin/env python3
"""Prints one table of every benchmark's results against its baseline.

Usage: table.py folder, with the Google Benchmark JSON files (run with
--benchmark_repetitions) and runner.json and wine.json (hyperfine) that
run-all.sh wrote.
Ratio is the median of the measure over the median of its baseline; min,
median and max are the measure's own, over its runs."""
import json
import os
import statistics
import sys

UNIT = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}

# Measure, its runs (file, name prefix, field), its baseline (the same), goal.
ROWS = [
    ("save + load state file, all rows changed", ("state_file", "SaveLoadAllChanged", "time"),
     ("plain write + read", ("state_file", "PlainStreams", "time")), 3.0),
    ("save + load state file, all rows changed", ("state_file", "SaveLoadAllChanged", "time"),
     ("plain write + sync + read", ("state_file", "PlainStreamsSynced", "time")), 3.0),
    ("save + load state file, unchanged", ("state_file", "SaveLoadUnchanged", "time"),
     ("plain write + read", ("state_file", "PlainStreams", "time")), None),
    ("start + save, 10 MB foreign line", ("state_file", "StartSaveBig/0", "time"),
     ("read + write + sync once", ("state_file", "ReadWriteBig/0", "time")), 3.0),
    ("start + save, 10 MB blank lines", ("state_file", "StartSaveBig/1", "time"),
     ("read + write + sync once", ("state_file", "ReadWriteBig/1", "time")), 3.0),
    ("UPDATE 200 MB map, wall", ("version", "BM_Update/0", "time"),
     ("cp, wall", ("version", "BM_Cp/0/0", "time")), 1.0),
    ("UPDATE 200 MB map, wall", ("version", "BM_Update/0", "time"),
     ("cp + sync of the copy, wall", ("version", "BM_Cp/0/1", "time")), 1.0),
    ("UPDATE 200 MB map, CPU", ("version", "BM_Update/0", "cpu"),
     ("cp, CPU", ("version", "BM_Cp/0/0", "cpu")), 2.0),
    ("UPDATE 2 GiB sparse map, wall", ("version", "BM_Update/1", "time"),
     ("cp, wall", ("version", "BM_Cp/1/0", "time")), 2.0),
    ("refresh of 999 versions", ("version", "BM_RefreshVersionList999", "time"), None, None),
    ("open + save 15 MB batch (file layer)", ("editor", "OpenSave15MB", "time"),
     ("read + write + sync", ("editor", "PlainReadWrite15MB", "time")), None),
    ("idle window CPU per second, 5 MB line on the batch page, focused", ("window", "IdleBatchPage/5000000/1", "time"),
     ("idle window, empty batch page, focused", ("window", "IdleBatchPage/0/1", "time")), None),
    ("idle window CPU per second, 5 MB line on the batch page", ("window", "IdleBatchPage/5000000/0", "time"),
     ("idle window, empty batch page", ("window", "IdleBatchPage/0/0", "time")), None),
    ("idle window CPU per second, 200 KB wrapped line on the RAD page, focused",
     ("window", "IdleLightsPage/200000/1", "time"),
     ("idle window, empty batch page, focused", ("window", "IdleBatchPage/0/1", "time")), None),
    ("open + save 15 MB batch (window)", ("window", "WindowOpenSave15MB", "time"),
     ("read + write + sync", ("window", "PlainReadWrite15MB", "time")), None),
    ("open + save 15 MB batch (window), CPU", ("window", "WindowOpenSave15MB", "cpu_time"),
     ("read + write + sync, CPU", ("window", "PlainReadWrite15MB", "cpu_time")), None),
    ("load a 200 KB line into the RAD page (wraps)", ("window", "LoadLongLine/1/200000", "time"),
     ("the same line, batch page (no wrap)", ("window", "LoadLongLine/0/200000", "time")), None),
    ("record a run: what the end of a compile waits for", ("history", "RecordRun", "time"),
     ("compile of the box map, stub tools, console", ("history", "CompileBoxMap", "time")), 0.02),
    ("record a run: the write, on its own thread", ("history", "WriteRun", "time"),
     ("compile of the box map, stub tools, console", ("history", "CompileBoxMap", "time")), None),
    ("open the History window, 1,000 runs", ("history", "OpenHistoryWindow/1000", "time"),
     ("one plain SELECT of the 1,000 rows", ("history", "PlainSelect", "time")), 10.0),
    ("open the History window, 1,000 runs", ("history", "OpenHistoryWindow/1000", "time"),
     ("the same window over no runs", ("history", "OpenHistoryWindow/0", "time")), None),
    ("select a run with a 150 MB log: peak memory above the idle History window",
     ("history", "SelectRunBigLog", "peak_mb"), None, 100.0),
    ("checks before a compile, 20 MB map", ("check", "Checks20MB", "time"),
     ("read the map file once", ("check", "ReadMapOnce", "time")), None),
    ("Limits table: read a 20 MB .bsp's figures", ("diag", "ReadBspLimits20MB", "time"),
     ("read the .bsp once", ("diag", "ReadBspOnce", "time")), 3.0),
    ("leak view: plan of a 5,000-brush map and its path, CPU", ("diag", "LeakPlan5000Brushes", "cpu_time"),
     None, 1.0),
    ("decide the plan, 5 MB map, one targetname changed", ("changes", "DecidePlan5MB", "time"),
     ("the checks' map reader over both maps", ("changes", "ScanBothMaps", "time")), None),
    ("decide the plan, 5 MB map, CPU", ("changes", "DecidePlan5MB", "cpu_time"), None, 0.5),
    ("entities-only update (hlcsg -onlyents), grid.map, recorded by hand",
     ("onlyents", "hlcsg -onlyents", "time"),
     ("full compile (hlcsg, hlbsp, hlvis, hlrad), same map", ("onlyents", "full compile", "time")),
     None),
    ("compile console, one 20 MB line", ("longline", "console", "time"),
     ("vesk-batch, output to a file", ("longline", "vesk-batch", "time")), 2.0),
    ("compile console, one 20 MB line", ("longline", "console", "time"),
     ("the same run on a bare pseudo-terminal", ("longline", "terminal", "time")), None),
    ("vesk-batch, runner lines", ("runner", "vesk-batch", "time"),
     ("sh, same commands", ("runner", "sh", "time")), 1.1),
    ("vesk-batch, Windows programs, output on a pty", ("wine", "pty", "time"),
     ("same, output to a file", ("wine", "file", "time")), 1.1),
    ("start-up to the first paint, saved state, CPU", ("startup", "saved", "cpu"),
     ("the bare window: the same controls, nothing behind them", ("startup", "bare", "cpu")), 1.25),
    ("start-up to the first paint, saved state, peak memory", ("startup", "saved", "peak_mb"),
     ("the bare window", ("startup", "bare", "peak_mb")), 1.2),
    ("start-up to the first paint, saved state, wall", ("startup", "saved", "time"),
     ("the bare window", ("startup", "bare", "time")), None),
    ("start-up to the first paint, first start, CPU", ("startup", "first", "cpu"),
     ("the bare window", ("startup", "bare", "cpu")), 1.25),
    ("start-up to the first paint, first start, peak memory", ("startup", "first", "peak_mb"),
     ("the bare window", ("startup", "bare", "peak_mb")), 1.2),
    ("vesk compile, one map, stub tools 4 x 0.2 s of CPU", ("cli_one", "vesk compile", "time"),
     ("vesk-batch on the same batch", ("cli_one", "vesk-batch", "time")), 1.05),
    ("vesk compile --jobs 2, four maps", ("cli_jobs", "jobs 2", "time"),
     ("vesk compile --jobs 1, same maps", ("cli_jobs", "jobs 1", "time")), 0.6),
]


def load(folder):
    runs = {}
    for kind in ("state_file", "version", "editor", "window", "history", "check", "diag", "changes"):
        path = os.path.join(folder, kind + ".json")
        if not os.path.exists(path):
            continue
        with open(path) as f:
            data = json.load(f)
        for b in data["benchmarks"]:
            if b.get("run_type") != "iteration" or b.get("error_occurred"):
                continue
            name = b["run_name"]
            scale = UNIT[b.get("time_unit", "ns")]
            runs.setdefault((kind, name, "time"), []).append(b["real_time"] * scale)
            runs.setdefault((kind, name, "cpu_time"), []).append(b["cpu_time"] * scale)
            if "cpu" in b:
                runs.setdefault((kind, name, "cpu"), []).append(b["cpu"])
            # Counters in megabytes are measures of their own.
            for field, value in b.items():
                if field.endswith("_mb"):
                    runs.setdefault((kind, name, field), []).append(value)
    for kind in ("runner", "wine", "longline", "cli_one", "cli_jobs", "onlyents", "startup"):
        path = os.path.join(folder, kind + ".json")
        if os.path.exists(path):
            with open(path) as f:
                for r in json.load(f)["results"]:
                    runs[(kind, r["command"], "time")] = r["times"]
                    for field in ("cpu", "peak_mb"):
                        if field in r:
                            runs[(kind, r["command"], field)] = r[field]
    return runs


def find(runs, key):
    kind, prefix, field = key
    for (k, name, f), values in runs.items():
        if k == kind and f == field and (name == prefix or name.startswith(prefix + "/")):
            return values
    return None


def fmt(seconds, field="time"):
    if seconds is None:
        return "-"
    if field.endswith("_mb"):
        return "%.1f MB" % seconds
    if seconds >= 1:
        return "%.2f s" % seconds
    if seconds >= 1e-3:
        return "%.2f ms" % (seconds * 1e3)
    return "%.1f us" % (seconds * 1e6)


def main():
    runs = load(sys.argv[1])
    header = ("measure", "baseline", "ratio", "goal", "min", "median", "max", "baseline median",
              "runs")
    lines = []
    for label, key, baseline, goal in ROWS:
        values = find(runs, key)
        if not values:
            lines.append((label, baseline[0] if baseline else "-", "missing", "", "", "", "", "",
                          ""))
            continue
        median = statistics.median(values)
        base_median = None
        ratio = "-"
        if baseline:
            base = find(runs, baseline[1])
            if base:
                base_median = statistics.median(base)
                ratio = "-"
                if base_median > 0:
                    r = median / base_median
                    ratio = "%.2fx" % r if r >= 0.1 else "%.4fx" % r
        met = ""
        field = key[2]
        if goal is not None and not baseline:
            # A goal on the measure itself, not on a ratio.
            met = "<= %s " % fmt(goal, field) + ("met" if max(values) <= goal else "MISSED")
        elif goal is not None and ratio not in ("-",):
            met = ("<= %gx " % goal) + ("met" if median / base_median <= goal else "MISSED")
        lines.append((label, baseline[0] if baseline else "-", ratio, met, fmt(min(values), field),
                      fmt(median, field), fmt(max(values), field), fmt(base_median, field),
                      str(len(values))))
    widths = [max(len(str(row[i])) for row in [header] + lines) for i in range(len(header))]
    print(" | ".join(h.ljust(w) for h, w in zip(header, widths)))
    print("-+-".join("-" * w for w in widths))
    for row in lines:
        print(" | ".join(str(c).ljust(w) for c, w in zip(row, widths)))


if __name__ == "__main__":
    main()
