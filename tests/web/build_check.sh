#!/usr/bin/env bash
# tests/web/build_check.sh PAGE_DIR WORK_DIR: the web build itself (tools/web.sh build), with
# Emscripten, into WORK_DIR/web (its CMake folder WORK_DIR/build):
# - the build makes a folder that tools/web.sh check finds current, and, built with the
#   Emscripten that PAGE_DIR's manifest names, the same bytes as PAGE_DIR: the committed page
#   is what its sources give;
# - a build interrupted (SIGTERM) while it makes the new folder leaves the last one whole, its
#   manifest as it was, and no half-made folder beside it;
# - a whole build over the last folder takes its place, leaving nothing beside it.
set -uo pipefail
page=$1 work=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

rm -rf "$work"
mkdir -p "$work"
export DEMO_WEB_BUILD=$work/build
if ! "$root/tools/web.sh" build "$work/web" >"$work/build.out" 2>&1; then
  cat "$work/build.out"
  echo "FAIL: the build failed"
  exit 1
fi
"$root/tools/web.sh" check "$work/web" || fail "the page just built is not current"
version=$(emcc --version | sed -n '1s/.*) \([0-9][0-9.]*\).*/\1/p')
if head -1 "$page/sources.txt" | grep -qF "with Emscripten $version."; then
  if differ=$(diff -rq "$page" "$work/web"); then
    echo "the build with Emscripten $version gives $page byte for byte"
    compared="reproducible, "
  else
    fail "the build with Emscripten $version gives another page than $page: $differ"
  fi
else
  echo "$page was built with another Emscripten ($(head -1 "$page/sources.txt")); the bytes are not compared"
fi

# The interrupted build: the last folder marked, so that its survival shows.
echo "# the last whole build" >>"$work/web/sources.txt"
before=$(sha256sum <"$work/web/sources.txt")
setsid "$root/tools/web.sh" build "$work/web" >"$work/interrupted.out" 2>&1 &
pid=$!
made=""
for _ in $(seq 1 6000); do   # up to 120 s
  made=$(ls -d "$work"/.web-build.* 2>/dev/null | head -1)
  [ -n "$made" ] && break
  kill -0 $pid 2>/dev/null || break
  sleep 0.02
done
if [ -z "$made" ]; then
  fail "awaited the new folder beside $work/web, which did not come in 120 s (or the build ended first): $(cat "$work/interrupted.out")"
else
  kill -TERM -- -$pid
fi
wait $pid
status=$?
if [ -n "$made" ]; then
  [ $status -ne 0 ] || fail "the interrupted build ended with status 0"
  [ "$(sha256sum <"$work/web/sources.txt")" = "$before" ] ||
    fail "after the interrupted build $work/web is not the last whole one (its manifest changed)"
  left=$(ls -d "$work"/.web-* 2>/dev/null)
  [ -z "$left" ] || fail "the interrupted build left $left"
  [ $failures -ne 0 ] || echo "a build interrupted while it made $made left the last folder whole and nothing beside it"
fi

# A whole build over the last one takes its place (in one step where mv can exchange folders).
if ! "$root/tools/web.sh" build "$work/web" >"$work/again.out" 2>&1; then
  fail "the build over the last one failed: $(cat "$work/again.out")"
else
  grep -q '^# the last whole build$' "$work/web/sources.txt" && fail "a whole build did not replace the last folder"
  "$root/tools/web.sh" check "$work/web" >/dev/null || fail "the folder built over the last one is not current"
  left=$(ls -d "$work"/.web-* 2>/dev/null)
  [ -z "$left" ] || fail "the build over the last one left $left"
fi
[ $failures -eq 0 ] && echo "the web build: current, ${compared:-}atomic, and a whole build takes the last one's place"
exit $((failures > 0))
