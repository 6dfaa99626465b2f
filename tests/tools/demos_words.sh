#!/usr/bin/env bash
# tests/tools/demos_words.sh CASE WORK
# ./demos driven as a user types it, in a copy of the checkout made in WORK, one case of:
#   refusals     bad words refused at once in one line, status 2, nothing built; --help, list
#                and try's list of experiments
#   runs         in a checkout whose path holds a space, a quote and a non-ASCII letter: run
#                and try build and show a program; bad actions are refused in one line with
#                nothing started; a program that ends during the actions is said to have ended;
#                a DISPLAY where no X server answers gets the hint to run without it
#   builds       a first configure cut short, by hand and by Ctrl-C, leaves a checkout that the
#                next run builds in; two first runs at once both show their program
#   test-word    ./demos test with stand-ins of cmake and ctest: the verdict is this run's
#                alone, prefixes that killed test runs left are removed, a missing Xvfb is one
#                line, and a failing Windows build is one line while the Linux suite still runs
#                (status 77, skipped, where Wine is not installed: the Windows part needs it)
# Each check that fails prints FAILED and what was seen; the case ends with status 1 then.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: demos_words.sh CASE WORK" >&2; exit 2; }
case_name=$1 work=$2
# The words are checked on Mesa's default GL: what a GL chosen for the rest of the suite (zink,
# which can lose a key sent as a program ends its drawing) does to a program is for the suites.
unset MESA_LOADER_DRIVER_OVERRIDE GALLIUM_DRIVER
root=$(cd "$(dirname "$0")/../.." && pwd)
failed=0

fail() { echo "FAILED: $*"; failed=1; }

# copy_checkout DIR: the checkout's files, without its build folders and history, in DIR.
copy_checkout() {
  mkdir -p "$1"
  tar -C "$root" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$1" -xf -
}

# demos DIR WORD...: ./demos in DIR, without a display; sets status, out and err.
demos() {
  local dir=$1
  shift
  status=0
  (cd "$dir" && env -u DISPLAY ./demos "$@") >"$work/out" 2>"$work/err" || status=$?
  out=$(cat "$work/out") err=$(cat "$work/err")
}

# expect STATUS WHAT: the last demos call ended with STATUS, or says what it did instead.
expect() {
  [ "$status" -eq "$1" ] ||
    fail "$2: status $status, expected $1; stdout: ${out:0:600}; stderr: ${err:0:1200}"
}

# one_line TEXT WHAT: standard error was exactly one line, which begins with TEXT.
one_line() {
  [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] && [[ $err == "$1"* ]] ||
    fail "$2: expected one line on stderr beginning '$1'; got: $err"
}

refusals() {
  local c=$work/checkout
  copy_checkout "$c"
  local exps
  exps=$(cd "$c/experiments/board_pick" && ls -- *.patch | sed 's/\.patch$//' | paste -sd ' ')
  local -a cases=(
    "rnu|demos: unknown word 'rnu'; the words are run, try, list, test, gallery, sanitize, windows, web, bench and --help"
    "list extra|demos: list takes no more words; got: extra"
    "bench now|demos: bench takes no more words; got: now"
    "gallery now|demos: gallery takes no more words; got: now"
    "windows x y|demos: windows takes no more words; got: x y"
    "web serve now|demos: web takes build or bench, or nothing (build and serve the page); got: serve now"
    "test --gl|demos: --gl needs a GL: llvmpipe, zink or softpipe"
    "test --gl vulkan|demos: unknown GL 'vulkan'; the GLs are llvmpipe, zink and softpipe"
    "test now|demos: test takes only --gl GL; got: now"
    "run|demos: run needs a program's name; the programs are overlap_pick board_pick"
    "run nosuch|demos: unknown program 'nosuch'; the programs are overlap_pick"
    "try nosuch|demos: unknown program 'nosuch'"
    "try board_pick nosuch|demos: board_pick has no experiment 'nosuch'; its experiments: $exps"
    "run board_pick --accum memory|demos: --accum is for the programs that accumulate: jitter_persp jitter_ortho"
    "run jitter_persp --accum|demos: --accum takes memory (the sums kept in memory)")
  local entry words text
  for entry in "${cases[@]}"; do
    words=${entry%%|*} text=${entry#*|}
    # shellcheck disable=SC2086  # the words split as a shell splits them
    demos "$c" $words
    expect 2 "./demos $words"
    one_line "$text" "./demos $words"
  done
  [ ! -e "$c/build" ] || fail "a refused command made a build folder"

  demos "$c" --help
  expect 0 "./demos --help"
  [[ $out == "usage: ./demos run NAME"* ]] && [ -z "$err" ] ||
    fail "./demos --help: the usage is not on standard output alone: stdout: $out; stderr: $err"
  # docs/building.md lists every word the usage gives (the GLs of --gl are values, not words).
  local usage_words word block
  usage_words=$(head -n 2 <<<"$out" | sed 's/^usage: \.\/demos//' | grep -oE -- '--accum memory|(--)?[a-z]+' |
    grep -vxE 'llvmpipe|zink|softpipe' | sort -u)
  block=$(sed -n '/^## The \.\/demos words/,/^```$/p' "$c/docs/building.md" | sed -n '/^\.\/demos /p')
  [ -n "$usage_words" ] && [ -n "$block" ] || fail "no words in the usage or no list in docs/building.md"
  while read -r word; do
    grep -qE -- "^\./demos (.* )?$word( |$)" <<<"$block" || fail "docs/building.md's list of the ./demos words leaves out '$word'"
  done <<<"$usage_words"
  demos "$c"
  expect 2 "./demos alone"
  [[ $err == "usage: ./demos run NAME"* ]] || fail "./demos alone: no usage on standard error: $err"

  # list: each program with what programs.txt says it shows and its keys.
  demos "$c" list
  expect 0 "./demos list"
  local name shows keys
  while IFS='|' read -r name shows keys; do
    grep -qF -- "$name $shows" <<<"$(tr -s ' ' <<<"$out")" && grep -qF -- "$keys" <<<"$out" ||
      fail "./demos list does not give $name with '$shows' and '$keys'"
  done < <(awk '/^\[/ { n = substr($0, 2, length($0) - 2) } /^shows / { s = substr($0, 7) }
                /^keys / { print n "|" s "|" substr($0, 6) }' "$c/programs.txt")

  # try NAME: each experiment with the summary its patch opens with.
  demos "$c" try board_pick
  expect 0 "./demos try board_pick"
  local patch
  for patch in "$c"/experiments/board_pick/*.patch; do
    grep -qF -- "$(basename "$patch" .patch)" <<<"$out" && grep -qF -- "$(head -n 1 "$patch")" <<<"$out" ||
      fail "./demos try board_pick does not list $(basename "$patch") with its summary: $out"
  done
}

runs() {
  local c="$work/odd path, it's é/checkout"
  copy_checkout "$c"
  demos "$c" run board_pick click 1 50 50
  expect 0 "./demos run board_pick click 1 50 50"
  [[ $out == *"names are 1 1"* ]] || fail "./demos run board_pick click 1 50 50: no hit report: $out"
  [[ $out == *"picture saved to $c/build/screenshots/board_pick.png"* ]] && [ -s "$c/build/screenshots/board_pick.png" ] ||
    fail "./demos run board_pick click 1 50 50: no picture saved: $out"
  rm -f "$c/build/screenshots/board_pick.png"

  # Refused before anything starts: one line, status 2, no picture.
  local -a bad=(
    "click 0 50 50|no button 0; the buttons are 1 to 5"
    "click 9 50 50|no button 9; the buttons are 1 to 5"
    "click 1 100 50|(100, 50) is outside the window, which is 100 x 100 then"
    "click 1 50 50 0|cannot press 0 times; a click is pressed 1 to 100 times"
    "click 1 50 50 -3|cannot press -3 times"
    "click 1 50 50 100000|cannot press 100000 times"
    "resize 0 0|no window can be 0 x 0; widths are 1 to 1600, heights 1 to 1200"
    "resize -1 5|no window can be -1 x 5"
    "resize 100000 100000|no window can be 100000 x 100000"
    "resize 300 40 click 1 50 45|(50, 45) is outside the window, which is 300 x 40 then"
    "clik 1 2 3|unknown action 'clik 1 2 3'; the actions are click BUTTON X Y [N]")
  local entry words text
  for entry in "${bad[@]}"; do
    words=${entry%%|*} text=${entry#*|}
    # shellcheck disable=SC2086
    demos "$c" run board_pick $words
    expect 2 "./demos run board_pick $words"
    [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] && [[ $err == "demo_shot: "*"$text"* ]] ||
      fail "./demos run board_pick $words: expected one line saying '$text'; got: $err"
    [ ! -e "$c/build/screenshots/board_pick.png" ] || fail "./demos run board_pick $words: a picture was saved"
  done

  demos "$c" run board_pick click 1 50 50 keys $'\e'
  expect 1 "./demos run board_pick click 1 50 50 keys Esc"
  [[ $err == *"demo_shot: board_pick ended during 'keys ^[' (exited with 0), so there is no picture after the actions"* ]] &&
    [[ $out == *"names are 1 1"* ]] && [[ $err != *IHDR* ]] ||
    fail "a program that ends during the actions is not said to have ended with what it printed: stdout: $out; stderr: $err"

  demos "$c" try shaded_triangle flat
  expect 0 "./demos try shaded_triangle flat"
  [ -s "$c/build/screenshots/shaded_triangle-try-flat.png" ] || fail "./demos try shaded_triangle flat saved no picture: $out"

  # A DISPLAY where nothing answers: the program (or the screenshot tool) says so, then the hint.
  local hint="demos: no X server answers on DISPLAY=:no-such-display; to show shaded_triangle on a private virtual display instead:  env -u DISPLAY ./demos run shaded_triangle"
  status=0
  (cd "$c" && DISPLAY=:no-such-display ./demos run shaded_triangle) >"$work/out" 2>"$work/err" || status=$?
  out=$(cat "$work/out") err=$(cat "$work/err")
  expect 1 "./demos run shaded_triangle on a dead display"
  [[ $err == *"failed to open display ':no-such-display'"* && $(tail -n 1 <<<"$err") == "$hint" ]] ||
    fail "a dead display gets no hint: $err"
  status=0
  (cd "$c" && DISPLAY=:no-such-display ./demos run shaded_triangle expose) >"$work/out" 2>"$work/err" || status=$?
  out=$(cat "$work/out") err=$(cat "$work/err")
  expect 1 "./demos run shaded_triangle expose on a dead display"
  [[ $(tail -n 1 <<<"$err") == "$hint expose" ]] || fail "a dead display with actions gets no hint: $err"
}

builds() {
  local c=$work/checkout
  copy_checkout "$c"
  # What an interrupted first configure leaves: a cache and no build files.
  cmake --preset demos -S "$c" -B "$c/build" >/dev/null
  rm "$c/build/Makefile"
  demos "$c" run shaded_triangle
  expect 0 "./demos run after a configure that left no Makefile"

  # Ctrl-C in a first run, once its configure has written the cache.
  rm -rf "$c/build"
  (cd "$c" && exec setsid env -u DISPLAY ./demos run shaded_triangle >/dev/null 2>&1) &
  local first=$! waited=0
  while [ ! -e "$c/build/CMakeCache.txt" ] && [ $waited -lt 600 ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  [ -e "$c/build/CMakeCache.txt" ] || fail "the first run wrote no CMakeCache.txt in 60 s"
  kill -INT -- "-$first" 2>/dev/null || true
  wait "$first" || true
  demos "$c" run shaded_triangle
  expect 0 "./demos run after Ctrl-C in the first run"

  # Two first runs at once.
  rm -rf "$c/build"
  local s1=0 s2=0
  (cd "$c" && env -u DISPLAY ./demos run shaded_triangle) >"$work/one.out" 2>"$work/one.err" &
  local one=$!
  (cd "$c" && env -u DISPLAY ./demos run blend_order keys t) >"$work/two.out" 2>"$work/two.err" &
  local two=$!
  wait "$one" || s1=$?
  wait "$two" || s2=$?
  [ $s1 -eq 0 ] && [ -s "$c/build/screenshots/shaded_triangle.png" ] ||
    fail "the first of two runs at once: status $s1: $(cat "$work/one.err")"
  [ $s2 -eq 0 ] && [ -s "$c/build/screenshots/blend_order.png" ] ||
    fail "the second of two runs at once: status $s2: $(cat "$work/two.err")"
}

# stand_in DIR NAME SCRIPT: an executable NAME in DIR running SCRIPT.
stand_in() {
  printf '#!/usr/bin/env bash\n%s\n' "$3" >"$1/$2"
  chmod +x "$1/$2"
}

test_word() {
  local c=$work/checkout bin=$work/bin tmp=$work/tmp
  copy_checkout "$c"
  mkdir -p "$bin" "$tmp" "$c/build"
  # cmake and ctest only say they ran; ctest writes the probe's verdict where VERDICT says.
  stand_in "$bin" cmake 'echo "cmake $*" >>"$CALLS"'
  stand_in "$bin" ctest 'echo "ctest $*" >>"$CALLS"; [ -z "${VERDICT:-}" ] || echo "# $VERDICT" >"$VERDICT_FILE"'
  export CALLS=$work/calls VERDICT_FILE=$c/build/gl-capabilities.txt
  local path=$bin:$PATH
  stand_in "$c/tools" windows.sh 'echo "windows: a stand-in of the Windows build"'

  # A verdict left by an earlier run is not this run's; a prefix of a killed test run is removed.
  echo "# an old GL: everything can be tested" >"$c/build/gl-capabilities.txt"
  mkdir -p "$tmp/demo-wine-4194305/drive_c"
  status=0
  (cd "$c" && PATH=$path TMPDIR=$tmp env -u CI ./demos test) >"$work/out" 2>"$work/err" || status=$?
  out=$(cat "$work/out") err=$(cat "$work/err")
  grep -q '^ctest ' "$CALLS" || fail "./demos test did not run the suite: $err"
  [[ $err != *"an old GL"* && $err == *"demos: the GL probe found nothing in this run"* ]] ||
    fail "./demos test gave an old verdict: $err"
  [ ! -e "$tmp/demo-wine-4194305" ] && [[ $err == *"removed $tmp/demo-wine-4194305, left by a test run that was killed"* ]] ||
    fail "the prefix of a killed test run is still there: $err"
  status=0
  (cd "$c" && PATH=$path VERDICT="llvmpipe: everything can be tested" env -u CI ./demos test) >"$work/out" 2>"$work/err" ||
    status=$?
  out=$(cat "$work/out") err=$(cat "$work/err")
  [[ $err == *"demos: ran on llvmpipe: everything can be tested"* ]] || fail "./demos test gave no verdict of its own: $err"

  # Without Xvfb on PATH: one line, and nothing run.
  local nox=$work/no-xvfb d f
  mkdir -p "$nox"
  for d in ${PATH//:/ }; do
    for f in "$d"/*; do
      [ -x "$f" ] && [ "$(basename "$f")" != Xvfb ] && [ ! -e "$nox/$(basename "$f")" ] && ln -s "$f" "$nox/" || true
    done
  done
  : >"$CALLS"
  status=0
  (cd "$c" && PATH=$bin:$nox env -u CI ./demos test) >"$work/out" 2>"$work/err" || status=$?
  out=$(cat "$work/out") err=$(cat "$work/err")
  expect 1 "./demos test without Xvfb"
  one_line "demos: the tests show every program on a private X server, Xvfb, which is not on PATH (Debian: xvfb)" \
    "./demos test without Xvfb"
  [ ! -s "$CALLS" ] || fail "./demos test without Xvfb ran: $(cat "$CALLS")"

  # A Windows build that fails: one line saying so and why; the Linux suite runs all the same.
  if [ ! -x /usr/lib/wine/wine64 ]; then
    echo "the Windows build's failure not checked: no Wine here (./demos windows installs it)"
    [ $failed -eq 0 ] && exit 77
    return 0
  fi
  stand_in "$bin" x86_64-w64-mingw32-g++ 'exit 0'
  stand_in "$c/tools" windows.sh 'echo "[ 50%] Building CXX object CMakeFiles/board_pick.dir/selection/board_pick.cpp.obj"
echo "board_pick.cpp:12:3: error: a planted fault" >&2
exit 1'
  : >"$CALLS"
  status=0
  (cd "$c" && PATH=$path VERDICT="llvmpipe: everything can be tested" env -u CI ./demos test) >"$work/out" 2>"$work/err" ||
    status=$?
  out=$(cat "$work/out") err=$(cat "$work/err")
  expect 1 "./demos test with a failing Windows build"
  local why="the Windows build failed: board_pick.cpp:12:3: error: a planted fault (the whole output: $c/build/windows-build.log)"
  [[ $err == *"[ 50%] Building CXX object"* ]] || fail "the Windows build's progress is not shown: $err"
  grep -q '^ctest ' "$CALLS" || fail "the Linux suite did not run after the Windows build failed: $err"
  grep -qF -- "-DDEMO_WINDOWS_NOT_RUN=$why" "$CALLS" || fail "the Windows tests are not told why they do not run: $(cat "$CALLS")"
  [[ $(tail -n 1 <<<"$err") == "demos: $why; its checks under Wine were not run" ]] ||
    fail "./demos test does not end by saying that the Windows build failed: $err"
}

rm -rf "$work"
mkdir -p "$work"
case $case_name in
  refusals) refusals ;;
  runs) runs ;;
  builds) builds ;;
  test-word) test_word ;;
  *) echo "unknown case $case_name" >&2; exit 2 ;;
esac
[ $failed -eq 0 ] || exit 1
echo "demos_words: $case_name: every check held"
