#!/bin/sh
# Compiles maps with vesk on a build machine and collects what a CI job keeps:
# the .bsp files and the JUnit report, in the output folder.
#
# Usage: compile-map.sh OUT MAP...
#
# Environment:
#   VESK            the vesk program (default: vesk on PATH)
#   VESK_TOOLS      the folder of the compile tools (required)
#   VESK_STATE      a vesk.ini to start from: the options as a designer saved
#                   them in the window (optional)
#   VESK_SETTINGS   a stored-settings file (.stg) to apply (optional)
#   VESK_CONFIG_DIR where vesk keeps its files (default: the installed
#                   program's, $XDG_CONFIG_HOME/vesk)
#   VESK_JOBS       maps compiled at once (default 1)
# Exits as vesk does: 0 when every map compiled, 1 when one failed, 2 for
# bad usage.
set -eu

[ $# -ge 2 ] || { echo "Usage: $0 OUT MAP..." >&2; exit 2; }
out=$1
shift
vesk=${VESK:-vesk}
: "${VESK_TOOLS:?set VESK_TOOLS to the folder of the compile tools}"
config=${VESK_CONFIG_DIR:-${XDG_CONFIG_HOME:-$HOME/.config}/vesk}

mkdir -p "$out/maps" "$config"
out=$(cd "$out" && pwd)
[ -z "${VESK_STATE:-}" ] || cp "$VESK_STATE" "$config/vesk.ini"
set -- --tools "$VESK_TOOLS" --bsp "$out/maps" --jobs "${VESK_JOBS:-1}" \
    --junit "$out/report.xml" "$@"
if [ -n "${VESK_SETTINGS:-}" ]; then
    cp "$VESK_SETTINGS" "$config/"
    set -- --settings "$(basename "$VESK_SETTINGS" .stg)" "$@"
fi

status=0
"$vesk" compile "$@" || status=$?
# The runs' own logs go with the report, to read when a map failed.
for arg in "$@"; do
    case $arg in
    *.map) log="${arg%.map}.vesk.log"; [ ! -f "$log" ] || cp "$log" "$out/" ;;
    esac
done
exit $status
