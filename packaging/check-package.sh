#!/usr/bin/env bash
# Checks the Debian package that `make package` left in the build folder: runs
# lintian (no errors allowed) and the AppStream and desktop-entry validators,
# installs it, starts the installed program offscreen with a fresh HOME and
# checks that its state file lands in ~/.config/vesk, checks that a copy of the
# program in a writable folder still keeps its files beside itself, and removes
# the package again. Needs root, or sudo.
# Usage: packaging/check-package.sh [build-folder]
set -euo pipefail
build=${1:-build}
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb="$build/vesk_${version}_amd64.deb"
[ -f "$deb" ] || { echo "No package $deb" >&2; exit 1; }

echo "== lintian $deb"
lintian --fail-on error --display-info "$deb"

scratch=$(mktemp -d)
was_installed=no
dpkg-query -W -f='${Status}' vesk 2>/dev/null | grep -q "install ok installed" && was_installed=yes
cleanup() {
    [ "$was_installed" = no ] && $sudo dpkg -r vesk >/dev/null 2>&1 || true
    rm -rf "$scratch"
}
trap cleanup EXIT

echo "== validating the metainfo and the desktop entry"
dpkg-deb -x "$deb" "$scratch/root"
appstreamcli validate --no-net "$scratch"/root/usr/share/metainfo/*.metainfo.xml
desktop-file-validate "$scratch/root/usr/share/applications/vesk.desktop"

echo "== installing $deb"
$sudo dpkg -i "$deb"

# Starts the program at $1 offscreen with HOME=$2 and no XDG folders set (as
# the commands in $as, when set), waits until start-up has made the version
# store root $3, then asks it to end as a session manager would; it must save
# and exit with 0.
as=()
run_and_end() {
    local exe=$1 home=$2 store=$3
    "${as[@]}" env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$home" QT_QPA_PLATFORM=offscreen \
        "$exe" >"$scratch/run.log" 2>&1 &
    local pid=$! i
    for i in $(seq 1 300); do
        [ -d "$store" ] && break
        sleep 0.1
    done
    [ -d "$store" ] || { cat "$scratch/run.log"; echo "FAIL: $exe made no $store" >&2; kill "$pid"; return 1; }
    # The signal handler is set up just after the window is made.
    sleep 1
    kill -TERM "$pid"
    if ! wait "$pid"; then
        cat "$scratch/run.log"
        echo "FAIL: $exe did not end cleanly on SIGTERM" >&2
        return 1
    fi
}

echo "== installed program: files in the XDG folders"
home="$scratch/home"
mkdir -p "$home"
run_and_end /usr/bin/vesk "$home" "$home/.local/share/vesk/vc"
[ -f "$home/.config/vesk/vesk.ini" ] || { echo "FAIL: no ~/.config/vesk/vesk.ini" >&2; exit 1; }
[ ! -e /usr/bin/vesk.ini ] || { echo "FAIL: the installed program wrote /usr/bin/vesk.ini" >&2; exit 1; }

# The same as a user who may not write /usr/bin, when there is one to be.
if [ "$(id -u)" -eq 0 ] && id nobody >/dev/null 2>&1 && command -v setpriv >/dev/null; then
    echo "== installed program run by nobody"
    home_nobody=$(mktemp -d)
    chown nobody "$home_nobody"
    as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    run_and_end /usr/bin/vesk "$home_nobody" "$home_nobody/.local/share/vesk/vc" ||
        { rm -rf "$home_nobody"; exit 1; }
    as=()
    [ -f "$home_nobody/.config/vesk/vesk.ini" ] ||
        { rm -rf "$home_nobody"; echo "FAIL: no ~/.config/vesk/vesk.ini for nobody" >&2; exit 1; }
    rm -rf "$home_nobody"
fi

echo "== portable copy: files beside the program"
portable="$scratch/portable"
home2="$scratch/home2"
mkdir -p "$portable" "$home2"
cp /usr/bin/vesk /usr/bin/vesk-batch "$portable/"
run_and_end "$portable/vesk" "$home2" "$portable/vc"
[ -f "$portable/vesk.ini" ] || { echo "FAIL: no vesk.ini beside the portable program" >&2; exit 1; }
[ ! -e "$home2/.config/vesk" ] || { echo "FAIL: the portable program wrote to ~/.config" >&2; exit 1; }

echo "== removing the package"
$sudo dpkg -r vesk
[ ! -e /usr/bin/vesk ] || { echo "FAIL: /usr/bin/vesk left after removal" >&2; exit 1; }
echo "Package checks passed."
