#!/usr/bin/env python3
"""Runs clang-tidy over the sources of a build's compile commands and prints
its findings, keeping each source's findings in a cache.

A source's cache key covers everything that can change its findings: the
source preprocessed with every header it includes, its compile command,
.clang-tidy and clang-tidy's version. Paths below the source folder are keyed
and stored relative to it, so two clones in different folders share entries.
A source whose key is cached is not checked again; its findings are printed
from the cache with the paths of this clone.

Usage: tidy-run.py BUILD REGEX [JOBS]
The cache lives in $VESK_TIDY_CACHE, or ~/.cache/vesk-tidy.
"""
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys

ROOT = os.path.realpath(os.path.join(os.path.dirname(__file__), ".."))
PLACEHOLDER = "@VESK_ROOT@"
TIDY = os.environ.get("CLANG_TIDY", "clang-tidy")
EXTRA = ["-extra-arg=-Wno-unknown-warning-option"]


def command_of(entry):
    args = entry.get("arguments") or shlex.split(entry["command"])
    if os.path.basename(args[0]) == "ccache":
        args = args[1:]
    return args


def preprocess_args(args):
    """The compile command turned into one that writes the preprocessed
    source to standard output."""
    out, skip = [], False
    for arg in args:
        if skip:
            skip = False
            continue
        if arg in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if arg in ("-c", "-MD", "-MMD"):
            continue
        out.append(arg)
    return out + ["-E"]


# The folder as the shell names it, when a link leads to it: the compile
# commands may use either name.
LOGICAL = os.environ.get("PWD", ROOT) if os.path.realpath(os.environ.get("PWD", ROOT)) == ROOT \
    else ROOT


def relative(text):
    if LOGICAL != ROOT:
        text = text.replace(LOGICAL, PLACEHOLDER)
    return text.replace(ROOT, PLACEHOLDER)


def key_of(entries, salt):
    digest = hashlib.sha256(salt)
    for entry in entries:
        args = command_of(entry)
        digest.update(relative(" ".join(args)).encode())
        result = subprocess.run(preprocess_args(args), cwd=entry["directory"],
                                capture_output=True, check=False)
        if result.returncode != 0:
            return None
        digest.update(relative(result.stdout.decode("utf-8", "replace")).encode())
    return digest.hexdigest()


def check(path, build, cache, salt, entries):
    key = key_of(entries, salt)
    stored = os.path.join(cache, key) if key else None
    if stored and os.path.exists(stored):
        with open(stored, encoding="utf-8") as f:
            return f.read().replace(PLACEHOLDER, ROOT), True
    result = subprocess.run([TIDY, "-p", build, "--quiet", *EXTRA, path],
                            capture_output=True, check=False)
    text = result.stdout.decode("utf-8", "replace") + result.stderr.decode("utf-8", "replace")
    # Only a run that finished is kept: 0 (clean) or 1 (findings), and never
    # one where clang could not compile the source.
    if stored and result.returncode in (0, 1) and "clang-diagnostic-error" not in text:
        os.makedirs(cache, exist_ok=True)
        temporary = stored + ".%d" % os.getpid()
        with open(temporary, "w", encoding="utf-8") as f:
            f.write(relative(text))
        os.replace(temporary, stored)
    # Printed with the folder's real name, as the cached findings are.
    return relative(text).replace(PLACEHOLDER, ROOT), False


def main():
    build, pattern = os.path.realpath(sys.argv[1]), re.compile(sys.argv[2])
    jobs = int(sys.argv[3]) if len(sys.argv) > 3 else 2
    cache = os.environ.get("VESK_TIDY_CACHE",
                           os.path.join(os.path.expanduser("~"), ".cache", "vesk-tidy"))
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        database = json.load(f)
    by_file = {}
    for entry in database:
        path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        if pattern.search(path):
            by_file.setdefault(path, []).append(entry)
    version = subprocess.run([TIDY, "--version"], capture_output=True, check=True).stdout
    with open(os.path.join(ROOT, ".clang-tidy"), "rb") as f:
        salt = version + f.read()
    hits = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        runs = [pool.submit(check, path, build, cache, salt, entries)
                for path, entries in sorted(by_file.items())]
        for run in runs:
            text, hit = run.result()
            hits += hit
            sys.stdout.write(text)
    sys.stderr.write("clang-tidy: %d sources, %d from the cache\n" % (len(by_file), hits))


if __name__ == "__main__":
    main()
