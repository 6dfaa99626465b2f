#!/usr/bin/env bash
# tools/web.sh build DIR | check DIR | serve DIR [PORT]
# The core-profile twins in the browser, built with Emscripten as OpenGL ES 3.0 / WebGL 2.
#   build DIR  builds every twin of programs.txt and every live variant of an experiment
#              (experiments/NAME/EXP.core.diff) with Emscripten's CMake toolchain (emcmake, the
#              project tools/web/CMakeLists.txt, in build-web/), then writes the pages
#              (tools/web/pages.mjs: twin.js, run.html, twins.html, variants.json), the book's
#              pages where tools/book/build.mjs is there to write them, and the manifest
#              DIR/sources.txt. All of it is made in a new folder beside DIR that then takes
#              DIR's place, so that a build that fails or is interrupted leaves the last one whole
#   check DIR  compares DIR with the sources now (no compiler needed), one line for each
#              difference; status 1 where there is any
#   serve DIR [PORT]
#              serves DIR's parent folder on 127.0.0.1 (so the lessons' links work too) and
#              prints the page's address; Ctrl-C ends it
# ./demos web runs these (docs/web is the page in the repository; tools/web/README.md says
# what it holds).
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"

say() { echo "web: $*" >&2; }
usage() {
  echo "usage: tools/web.sh build DIR | check DIR | serve DIR [PORT]" >&2
  exit 2
}

BUILD=${DEMO_WEB_BUILD:-build-web}   # Emscripten's CMake build folder (the web build test has its own)
BOOK=tools/book/build.mjs    # the book's pages, written into the new folder

# em++ runs its JavaScript tools on node, which needs Debian's node modules (acorn) when the
# node on PATH is not Debian's own.
emscripten_env() {
  command -v emcmake >/dev/null || { say "emcmake is missing (Debian: emscripten)"; exit 1; }
  local d
  for d in /usr/share/nodejs /usr/lib/nodejs /usr/share/javascript; do
    if [ -d "$d/acorn" ]; then
      export NODE_PATH=$d${NODE_PATH:+:$NODE_PATH}
      return 0
    fi
  done
}

emscripten_version() { emcc --version 2>/dev/null | sed -n '1s/.*) \([0-9][0-9.]*\).*/\1/p'; }

# A folder left by a build interrupted between its two renames: the last whole page back.
recover() {
  local dir=$1 old
  for old in "$(dirname "$dir")"/.web-old.*; do
    [ -d "$old" ] || continue
    if [ ! -e "$dir" ]; then
      say "the last build was interrupted while it replaced $dir: the previous one is back"
      mv "$old" "$dir"
    else
      rm -rf "$old"
    fi
  done
}

build() {
  local dir=${1%/} tmp version f sources=() line modules log
  modules=$(node tools/web/pages.mjs modules -)   # the experiments checked first
  emscripten_env
  recover "$dir"
  version=$(emscripten_version)
  say "emcmake cmake, Emscripten $version: $BUILD"
  mkdir -p "$BUILD"
  log=$BUILD/build.log
  emcmake cmake -S tools/web -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >"$log" 2>&1 ||
    { cat "$log" >&2; say "configuring $BUILD failed"; exit 1; }
  cmake --build "$BUILD" -j "$(nproc)" >>"$log" 2>&1 ||
    { grep -E 'error|warning|Error' "$log" >&2 || tail -40 "$log" >&2; say "building the twins failed ($log)"; exit 1; }
  grep -E 'warning:' "$log" >&2 || true
  mkdir -p "$(dirname "$dir")"
  tmp=$(mktemp -d "$(dirname "$dir")/.web-build.XXXXXX")
  trap "rm -rf '$tmp'" EXIT
  chmod 755 "$tmp"
  for f in $modules; do
    cp "$BUILD/page/$f" "$tmp/$f"
  done
  chmod 644 "$tmp"/*.js
  node tools/web/pages.mjs write "$tmp"
  if [ -e "$BOOK" ]; then
    say "the book: node $BOOK"
    local status=none
    while IFS= read -r line; do
      case $line in
        "source "*) sources+=("${line#source }") ;;
        "book-status "*) status=${line#book-status } ;;
        *) echo "$line" ;;
      esac
    done < <(node "$BOOK" "$tmp" && echo "book-status 0" || echo "book-status $?")
    [ "$status" = 0 ] || { say "$BOOK failed (status $status): $dir is left as it was"; exit 1; }
  fi
  node tools/web/pages.mjs write "$tmp" --front
  node tools/web/pages.mjs manifest "$tmp" "$(basename "$dir")" "$version" ${sources[@]+"${sources[@]}"}
  # The new folder in the old one's place: in one step where mv can exchange the two (GNU
  # coreutils 9.5 and later), else two renames, not to be interrupted in between.
  trap '' INT TERM HUP
  if [ -e "$dir" ] && mv --exchange "$tmp" "$dir" 2>/dev/null; then
    rm -rf "$tmp"
  else
    if [ -e "$dir" ]; then
      mv "$dir" "$(dirname "$dir")/.web-old.$$"
    fi
    mv "$tmp" "$dir"
    rm -rf "$(dirname "$dir")/.web-old.$$"
  fi
  trap - INT TERM HUP EXIT
  say "built $(wc -w <<<"$modules") modules into $dir"
}

[ $# -ge 2 ] || usage
# A line of programs.txt that its reader cannot take, refused in its one line before anything.
why=$(tools/programs.sh check 2>&1) || { say "$why"; exit 2; }
case $1 in
  build) [ $# -eq 2 ] || usage; build "$2" ;;
  check) [ $# -eq 2 ] || usage; recover "${2%/}"; exec node tools/web/pages.mjs check "$2" ;;
  serve)
    [ $# -le 3 ] || usage
    recover "${2%/}"
    dir=$(cd "$2" && pwd)
    exec node tools/web/serve.mjs "$(dirname "$dir")" "$(basename "$dir")" ${3:+"$3"} ;;
  *) usage ;;
esac
