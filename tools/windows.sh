#!/usr/bin/env bash
# tools/windows.sh BUILD_DIR [--wine-prefix]
# Cross-builds the twelve demos for 64-bit Windows with MinGW-w64 into BUILD_DIR/bin/NAME.exe.
# They link a static freeglut, built once from Debian's freeglut source package into
# BUILD_DIR/freeglut (BUILD_DIR/freeglut/install holds its headers and libglut.a).
# With --wine-prefix it also makes BUILD_DIR/wine-prefix once: a Wine prefix ready to run the
# programs. Runs side by side need a prefix each (one prefix shares its keyboard focus among all
# its windows); a copy that shares the unchanging files with it takes a fraction of a second:
#   cp -al BUILD_DIR/wine-prefix RUN && cp --remove-destination BUILD_DIR/wine-prefix/*.reg RUN/
# (Wine rewrites only the .reg files, which so become copies of their own; cp -a copies all
# 700 MB.)
# ./demos windows runs it, having installed what it needs: cmake, make, dpkg-dev (to unpack the
# source package), g++-mingw-w64-x86-64, and to run the programs wine, wine64 and xvfb.
set -euo pipefail

usage() {
  echo "usage: tools/windows.sh BUILD_DIR [--wine-prefix]" >&2
  exit 2
}

[ $# -ge 1 ] && [ $# -le 2 ] || usage
WITH_PREFIX=0
if [ $# -eq 2 ]; then
  [ "$2" = --wine-prefix ] || usage
  WITH_PREFIX=1
fi

ROOT=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
BUILD=$(cd "$1" && pwd)
FREEGLUT=$BUILD/freeglut
TOOLCHAIN=$ROOT/cmake/mingw-w64.cmake

# Runs a command with its output in LOG; on failure shows the end of LOG and stops.
logged() {
  local log=$1
  shift
  if ! "$@" >>"$log" 2>&1; then
    echo "windows: failed: $*" >&2
    tail -n 40 "$log" >&2
    echo "windows: the whole output is in $log" >&2
    exit 1
  fi
}

# The mirror and key of the system's Debian sources, for a deb-src line of our own.
debian_mirror() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk '/^URIs:/ && !u { u = $2 } /^Signed-By:/ && !k { k = $2 }
         END { if (u) print u, (k ? k : "/usr/share/keyrings/debian-archive-keyring.gpg") }' "$f"
    return 0
  done
  awk '$1 == "deb" && !u { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { u = $i; break } }
       END { if (u) print u, "/usr/share/keyrings/debian-archive-keyring.gpg" }' /etc/apt/sources.list
}

# Fetches Debian's freeglut source with an apt configuration kept in BUILD_DIR/freeglut/apt
# (the system's /etc/apt is left as it is), cross-builds it as a static library and installs
# it into BUILD_DIR/freeglut/install. Nothing is done when that library is already there.
# Its resource file is compiled by windres, which hands its path to a shell unquoted: where the
# folder's path holds anything but letters, digits and /._+- the build goes through a link of a
# plain path to the folder, removed afterwards.
build_freeglut() {
  local install=$FREEGLUT/install
  if [ -f "$install/lib/libglut.a" ] && [ -f "$install/include/GL/glut.h" ]; then
    return 0
  fi
  rm -rf "$FREEGLUT"
  mkdir -p "$FREEGLUT"
  if [[ $FREEGLUT =~ [^A-Za-z0-9/._+-] ]]; then
    local link
    link=$(mktemp -d "${TMPDIR:-/tmp}/demos-freeglut.XXXXXX")
    ln -s "$FREEGLUT" "$link/freeglut"
    (FREEGLUT=$link/freeglut && build_freeglut_in "$link/freeglut/install") || { rm -rf "$link"; exit 1; }
    rm -rf "$link"
  else
    build_freeglut_in "$install"
  fi
}

# build_freeglut_in INSTALL: the build itself, in $FREEGLUT.
build_freeglut_in() {
  local install=$1 apt=$FREEGLUT/apt log=$FREEGLUT/build.log mirror key codename src
  read -r mirror key < <(debian_mirror)
  [ -n "${mirror:-}" ] || { echo "windows: no Debian mirror found in /etc/apt" >&2; exit 1; }
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  mkdir -p "$apt/state/lists/partial" "$apt/cache/archives/partial" "$apt/sources.list.d" \
           "$FREEGLUT/src"
  : >"$log"
  echo "deb-src [signed-by=$key] $mirror $codename main" >"$apt/sources.list"
  local opts=(-o "Dir::Etc::sourcelist=$apt/sources.list" -o "Dir::Etc::sourceparts=$apt/sources.list.d"
              -o "Dir::State=$apt/state" -o "Dir::Cache=$apt/cache" -o "APT::Sandbox::User=root")
  echo "windows: fetching freeglut's source from $mirror ($codename)"
  logged "$log" apt-get "${opts[@]}" update
  (cd "$FREEGLUT/src" && logged "$log" apt-get "${opts[@]}" source freeglut)
  src=$(find "$FREEGLUT/src" -mindepth 1 -maxdepth 1 -type d -name 'freeglut-*' | head -n 1)
  [ -n "$src" ] || { echo "windows: no freeglut source in $FREEGLUT/src" >&2; exit 1; }
  echo "windows: building $(basename "$src") for Windows"
  logged "$log" cmake -S "$src" -B "$FREEGLUT/build" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$install" \
    -DFREEGLUT_BUILD_DEMOS=OFF -DFREEGLUT_BUILD_STATIC_LIBS=ON -DFREEGLUT_BUILD_SHARED_LIBS=OFF \
    -DFREEGLUT_REPLACE_GLUT=ON
  logged "$log" cmake --build "$FREEGLUT/build" --parallel "$(nproc)"
  logged "$log" cmake --install "$FREEGLUT/build"
}

# Configures and builds the demos (no tests: they drive Linux processes) into BUILD_DIR/bin, by
# the preset windows (CMakePresets.json: the toolchain file, a static freeglut), on the freeglut
# built above.
build_demos() {
  echo "windows: building the demos in $BUILD"
  (cd "$ROOT" && cmake --preset windows -B "$BUILD" -DGLUT_INCLUDE_DIR="$FREEGLUT/install/include" \
    -DGLUT_glut_LIBRARY_RELEASE="$FREEGLUT/install/lib/libglut.a" >/dev/null)
  cmake --build "$BUILD" --parallel "$(nproc)"
}

# Wine's command for 64-bit programs; Debian puts no wine64 on PATH.
wine_command() {
  if [ -x /usr/lib/wine/wine64 ]; then echo /usr/lib/wine/wine64; else echo wine; fi
}

# Makes BUILD_DIR/wine-prefix once. Wine's installers of .NET and of its HTML engine are turned
# off (the demos need neither and they would ask for downloads). The Windows-side DISPLAY
# variable is set to "DISPLAY": freeglut on Windows passes that variable to CreateDC as a device
# name, and Wine's copy of the X display's ":N" there makes it print a warning on stderr.
make_prefix() {
  local prefix=$BUILD/wine-prefix wine
  [ -f "$prefix/.ready" ] && return 0
  wine=$(wine_command)
  echo "windows: making the Wine prefix $prefix"
  rm -rf "$prefix"
  (
    export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    unset DISPLAY
    "$wine" wineboot -i >/dev/null 2>&1
    "$wine" reg add 'HKCU\Environment' /v DISPLAY /t REG_SZ /d DISPLAY /f >/dev/null
    # Ending the prefix's wineserver writes the registry to disk; -k ends it at once where -w
    # would wait for its idle time-out.
    wineserver -k
  )
  touch "$prefix/.ready"
}

build_freeglut
build_demos
[ $WITH_PREFIX -eq 1 ] && make_prefix

echo "windows: the programs are in $BUILD/bin:"
ls "$BUILD"/bin/*.exe
if [ $WITH_PREFIX -eq 1 ]; then
  echo "windows: run one with:  WINEPREFIX=$BUILD/wine-prefix WINEDEBUG=-all $(wine_command) $BUILD/bin/NAME.exe"
fi
