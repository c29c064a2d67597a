#!/usr/bin/env bash
# Takes a screenshot of each page of the main window under Xvfb and puts them
# in docs/. Needs a built program (make build) and xvfb, xdotool, imagemagick.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
out=${OUT:-docs}
work=$(mktemp -d)
trap 'kill $app $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$build/bin/vesk" "$build/bin/vesk-batch" "$work/"
[ -n "${STATE:-}" ] && cp "$STATE" "$work/vesk.ini"
display=:97
Xvfb $display -screen 0 800x560x24 -nolisten tcp &
xvfb=$!
sleep 1
DISPLAY=$display "$work/vesk" &
app=$!
sleep 2
win=$(DISPLAY=$display xdotool search --name '^Vesk' | head -n 1)
DISPLAY=$display xdotool windowmove "$win" 20 20
sleep 0.5
mkdir -p "$out"
i=0
for page in files params-a params-b bat; do
    [ $i -gt 0 ] && DISPLAY=$display xdotool mousemove --window "$win" 5 5 click 1 key ctrl+Tab && sleep 0.7
    DISPLAY=$display import -window root -crop 672x493+0+0 "$out/page-$page.png"
    i=$((i + 1))
done
echo "screenshots in $out/"
