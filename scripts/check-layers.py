#!/usr/bin/env python3
"""Compares the table of libraries in docs/architecture.md with the links the
build really has, read from `cmake --graphviz`: each library's row must name
exactly the VESK libraries it links, the PUBLIC ones first and the PRIVATE
ones after "private:".

Usage: check-layers.py BUILD   (a configured build folder)
"""
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.realpath(os.path.join(os.path.dirname(__file__), ".."))


def target_of(folder):
    return "vesk_batch_runner" if folder == "tools" else "vesk_" + folder


def folder_of(target):
    return "tools" if target == "vesk_batch_runner" else target[len("vesk_"):]


def documented():
    rows = {}
    with open(os.path.join(ROOT, "docs", "architecture.md"), encoding="utf-8") as f:
        for line in f:
            cells = [c.strip() for c in line.split("|")]
            if len(cells) < 5 or not re.fullmatch(r"`[a-z]+`", cells[1]):
                continue
            public, _, private = cells[3].partition("private:")
            rows[target_of(cells[1].strip("`"))] = (
                {target_of(n) for n in re.findall(r"`([a-z]+)`", public)},
                {target_of(n) for n in re.findall(r"`([a-z]+)`", private)})
    return rows


def built(build):
    with tempfile.TemporaryDirectory() as folder:
        dot = os.path.join(folder, "vesk.dot")
        subprocess.run(["cmake", f"--graphviz={dot}", build], check=True,
                       stdout=subprocess.DEVNULL)
        with open(dot, encoding="utf-8") as f:
            text = f.read()
    names = dict(re.findall(r'"(node\d+)" \[ label = "([^"]+)"', text))
    links = {}
    for source, target, style in re.findall(
            r'"(node\d+)" -> "(node\d+)"(?: \[ style = (\w+) \])?', text):
        a, b = names[source], names[target]
        if not a.startswith("vesk_") or not b.startswith("vesk_") or b == "vesk_warnings":
            continue
        # A library's compiled-in pictures (qt_add_resources) are part of it.
        if re.fullmatch(r"vesk_\w+_resources_\d+", b):
            continue
        public, private = links.setdefault(a, (set(), set()))
        (private if style == "dotted" else public).add(b)
    return links


def main():
    rows, links = documented(), built(os.path.realpath(sys.argv[1]))
    wrong = []
    for target in sorted(set(links) | set(rows)):
        if not os.path.isdir(os.path.join(ROOT, "src", folder_of(target))):
            continue  # the tests' own support libraries
        want, have = rows.get(target), links.get(target, (set(), set()))
        if want is None:
            wrong.append(f"{folder_of(target)}: no row in docs/architecture.md")
            continue
        for kind, doc, real in (("PUBLIC", want[0], have[0]), ("PRIVATE", want[1], have[1])):
            if doc != real:
                wrong.append(f"{folder_of(target)}: the table gives {kind} "
                             f"{sorted(map(folder_of, doc))}, the build links "
                             f"{sorted(map(folder_of, real))}")
    if wrong:
        print("docs/architecture.md and the build's links differ:", *wrong, sep="\n  ",
              file=sys.stderr)
        return 1
    print(f"Layers: the table matches the build's links of {len(rows)} libraries")
    return 0


if __name__ == "__main__":
    sys.exit(main())
