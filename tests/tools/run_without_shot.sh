#!/usr/bin/env bash
# tests/tools/run_without_shot.sh WORK NAME
# ./demos run NAME where the screenshot tool cannot be built: in a copy of the checkout in WORK
# whose build folder is configured with libpng hidden from CMake (CMAKE_DISABLE_FIND_PACKAGE_PNG),
#  - without a display it must end with status 1 and one line naming libpng and saying that
#    with a display only the program is needed, instead of make's error about show_NAME;
#  - with a display it must build the program alone and start it: DISPLAY names a display that
#    does not exist, so the program itself must say that it cannot open it.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: run_without_shot.sh WORK NAME" >&2; exit 2; }
work=$1 name=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
copy=$work/checkout
failed=0

fail() { echo "FAILED: $*"; failed=1; }

# show WHAT FILE: the captured output, for a failure report.
show() { echo "--- $1:"; cat "$2"; echo "---"; }

rm -rf "$work"
mkdir -p "$copy"
tar -C "$root" --exclude='./build*' --exclude=./docs --exclude=./.git -cf - . | tar -C "$copy" -xf -
cmake --preset demos -S "$copy" -B "$copy/build" -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON >"$work/configure.log"

status=0
env -u DISPLAY "$copy/demos" run "$name" >"$work/headless.out" 2>"$work/headless.err" || status=$?
lines=$(wc -l <"$work/headless.err")
[ $status -eq 1 ] || fail "without a display: status $status, expected 1"
[ "$lines" -eq 1 ] || fail "without a display: $lines lines on stderr, expected 1"
grep -q "cannot be built: missing libpng (Debian: libpng-dev); with a display (DISPLAY set) only the program is needed$" \
  "$work/headless.err" || fail "without a display: no line naming libpng and what a display needs"
if grep -q "No rule to make target" "$work/headless.err" "$work/headless.out"; then
  fail "without a display: make's own error came through"
fi
[ $failed -eq 0 ] || show "stderr without a display" "$work/headless.err"

status=0
DISPLAY=:no-such-display "$copy/demos" run "$name" >"$work/display.out" 2>"$work/display.err" ||
  status=$?
[ -x "$copy/build/bin/$name" ] || fail "with a display: $name was not built"
[ ! -e "$copy/build/bin/demo_shot" ] || fail "with a display: the screenshot tool was built"
grep -q "failed to open display ':no-such-display'" "$work/display.err" ||
  fail "with a display: $name did not start (status $status), or did not say it cannot open the display"
[ $status -ne 0 ] || fail "with a display that does not exist: status 0"
if [ $failed -ne 0 ]; then
  show "stderr with a display" "$work/display.err"
  exit 1
fi
echo "run_without_shot: without a display: $(cat "$work/headless.err")"
echo "run_without_shot: with a display: $(cat "$work/display.err")"
