#!/usr/bin/env bash
# tests/tools/failing_test_leaves_nothing.sh WINDOWS_TEST WINDOWS_BIN WORK
# A test under Wine made to fail: WinePrefix.ASignalEndsWhatRunsInItAndRemovesIt run on a copy of
# the Windows builds (links in WORK) whose shaded_triangle.exe is no program, so that nothing
# shows. The test must fail, and once it has ended nothing it started may be left: no process
# (its child test process, an Xvfb, a wineserver, a program) and no Wine prefix in its temporary
# folder. What is found is named, then ended and removed.
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: failing_test_leaves_nothing.sh WINDOWS_TEST WINDOWS_BIN WORK" >&2; exit 2; }
windows_test=$1 windows_bin=$(cd "$2" && pwd) work=$3
failed=0

fail() { echo "FAILED: $*"; failed=1; }

rm -rf "$work"
mkdir -p "$work/windows-bin" "$work/tmp"
ln -s "$windows_bin"/* "$work/windows-bin/"
# The prepared prefix beside them, as the test finds it: its files hard-linked, its registry
# copied (so that nothing done here reaches the original).
cp -al "$windows_bin/../wine-prefix" "$work/wine-prefix"
cp --remove-destination "$windows_bin/../wine-prefix/"*.reg "$work/wine-prefix/"
rm "$work/windows-bin/shaded_triangle.exe"
echo "no program" >"$work/windows-bin/shaded_triangle.exe"

status=0
TMPDIR=$work/tmp DEMO_WINDOWS_BIN=$work/windows-bin "$windows_test" \
  --gtest_filter=WinePrefix.ASignalEndsWhatRunsInItAndRemovesIt >"$work/out" 2>&1 </dev/null || status=$?
[ $status -ne 0 ] && grep -q 'the program under Wine did not start' "$work/out" ||
  fail "the test did not fail as it was made to (status $status): $(tail -n 20 "$work/out")"

# The processes of the test's temporary folder: everything it started inherits TMPDIR.
left=()
for environ in /proc/[0-9]*/environ; do
  pid=${environ#/proc/} pid=${pid%/environ}
  tr '\0' '\n' 2>/dev/null <"$environ" | grep -qxF "TMPDIR=$work/tmp" && left+=("$pid") || true
done
if [ ${#left[@]} -gt 0 ]; then
  fail "${#left[@]} processes of the failed test still run: $(for p in "${left[@]}"; do
    printf '%s %s; ' "$p" "$(tr '\0' ' ' 2>/dev/null <"/proc/$p/cmdline" | cut -c 1-80)"; done)"
  kill -KILL "${left[@]}" 2>/dev/null || true
fi
for prefix in "$work"/tmp/demo-wine-*; do
  [ -e "$prefix" ] || continue
  fail "the failed test left its Wine prefix $prefix ($(du -sh "$prefix" | cut -f 1))"
  WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true
done
rm -rf "$work/tmp" "$work/wine-prefix"
[ $failed -eq 0 ] || exit 1
echo "failing_test_leaves_nothing: the failed test left nothing"
