#!/usr/bin/env bash
# tests/tools/demos_words.sh CASE WORK
# ./demos driven as a user types it, in a copy of the checkout made in WORK, one case of:
#   refusals     bad words refused at once in one line, status 2, nothing built, and so is every
#                word (and tools/web.sh) where programs.txt has a bad line; --help, list
#                (also through a symbolic link from another folder) and try's list of
#                experiments
#   runs         in a checkout whose path holds a space, a quote and a non-ASCII letter: run
#                and try build and show a program, the picture's path printed as a shell reads
#                it pasted; bad actions are refused in one line naming the whole action, with
#                nothing started; a program that ends during the actions is said to have ended;
#                the runs with and without --accum memory save pictures of their own;
#                a DISPLAY where no X server answers gets the hint to run without it
#   builds       a first configure cut short, by hand and by Ctrl-C, leaves a checkout that the
#                next run builds in; two first runs at once both show their program; two runs
#                of one program at once each save a picture of their own; a first run without
#                patch leaves a checkout where try builds a variant once patch is there
#   test-word    ./demos test with stand-ins of cmake and ctest: the verdict is this run's
#                alone; what killed test runs of this user left is removed (Wine prefixes,
#                apitrace captures), nothing of another user's; --gl puts the suite on that GL;
#                the browser tests' packages come before the build, and where they cannot be
#                fetched those tests skip, told why, the rest runs and one line at the end says
#                so; a missing Xvfb is one line; a failing Windows build is one line while the
#                Linux suite still runs (where Wine is absent, a stand-in of it)
#   web-packages the build's step of the browser tests' packages (npm stood in for), in a
#                checkout whose path holds a space, a quote and a non-ASCII letter, and not part
#                of all; the browser tests skip, saying why, where DEMO_WEB_NOT_RUN is set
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
  tar -C "$root" --exclude='./build*' --exclude=./.git --exclude=./tests/web/node_modules -cf - . | tar -C "$1" -xf -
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
    "web serve now|demos: web takes build or bench, or nothing (serve the page, built again first where it is not current); got: serve now"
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
  # A bad line of programs.txt: refused by every word, and by tools/web.sh, in one line naming it.
  cp "$c/programs.txt" "$work/programs.txt"
  local at
  at=$(grep -n '^keys ' "$c/programs.txt" | sed -n '2s/:.*//p')
  sed -i "${at}s/^keys /colour /" "$c/programs.txt"
  for words in list --help "run board_pick" "try board_pick" "test" "web build" ""; do
    # shellcheck disable=SC2086
    demos "$c" $words
    expect 2 "./demos $words with a bad line in programs.txt"
    one_line "demos: programs.txt:$at: unknown field 'colour'" "./demos $words with a bad line in programs.txt"
  done
  status=0
  (cd "$c" && tools/web.sh check docs/web) >"$work/out" 2>"$work/err" || status=$?
  out=$(cat "$work/out") err=$(cat "$work/err")
  expect 2 "tools/web.sh check with a bad line in programs.txt"
  one_line "web: programs.txt:$at: unknown field 'colour'" "tools/web.sh check with a bad line in programs.txt"
  cp "$work/programs.txt" "$c/programs.txt"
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
  # Each word that ./demos's last case takes is in its refusal of an unknown word and in its
  # usage, and this script runs it (docs/building.md: where a new word goes).
  local branches refused
  branches=$(sed -n '/^case "${1:-}" in$/,/^esac$/p' "$c/demos" | sed -n 's/^  \([-a-z|]*\))$/\1/p' | tr '|' '\n' |
    grep -vxE -- '-h|help' | sort -u)
  demos "$c" rnu
  refused=$(sed -n 's/.*; the words are //p' <<<"$err" | sed 's/ (.*//; s/, / /g; s/ and / /' | tr ' ' '\n' | sort -u)
  [ -n "$branches" ] && [ "$branches" = "$refused" ] ||
    fail "the words ./demos takes ($(echo $branches)) are not those its refusal names ($(echo $refused))"
  while read -r word; do
    grep -qxF -- "$word" <<<"$usage_words" || fail "./demos takes '$word', which its usage leaves out"
    grep -qE -- "(\"$word[ |]|demos \"\\\$c\" $word\$)" "$0" || fail "tests/tools/demos_words.sh never runs ./demos $word"
  done <<<"$branches"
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
  done < <("$c/tools/programs.sh" dump | awk -F '\t' '$1 == "program" { n = $2 } $1 == "shows" { s = $2 }
                                             $1 == "keys" { print n "|" s "|" $2 }')

  # Through a symbolic link (a relative one, from another folder): the checkout's ./demos.
  mkdir -p "$work/elsewhere"
  ln -s ../checkout/demos "$work/elsewhere/demos"
  demos "$work/elsewhere" list
  expect 0 "./demos list through a symbolic link"
  [[ $out == *"$("$c/tools/programs.sh" get "$("$c/tools/programs.sh" names | head -n 1)" shows)"* ]] ||
    fail "./demos list through a symbolic link gives no list: $out"

  # try NAME: each experiment with the summary its patch opens with.
  demos "$c" try board_pick
  expect 0 "./demos try board_pick"
  local patch
  for patch in "$c"/experiments/board_pick/*.patch; do
    grep -qF -- "$(basename "$patch" .patch)" <<<"$out" && grep -qF -- "$(head -n 1 "$patch")" <<<"$out" ||
      fail "./demos try board_pick does not list $(basename "$patch") with its summary: $out"
  done
}

# saved_picture FILE: the path that the "picture saved to PATH" line in FILE gives, read as a
# shell reads it when pasted.
saved_picture() {
  local line
  line=$(sed -n 's/^picture saved to //p' "$1")
  [ -n "$line" ] || return 0
  eval "printf '%s' $line"
}

runs() {
  local c="$work/odd path, it's é/checkout"
  copy_checkout "$c"
  demos "$c" run board_pick click 1 50 50
  expect 0 "./demos run board_pick click 1 50 50"
  [[ $out == *"names are 1 1"* ]] || fail "./demos run board_pick click 1 50 50: no hit report: $out"
  [ "$(saved_picture "$work/out")" = "$c/build/screenshots/board_pick.png" ] && [ -s "$c/build/screenshots/board_pick.png" ] ||
    fail "./demos run board_pick click 1 50 50: no picture saved where it says, as pasted into a shell: $out"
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
    "clik 1 2 3|unknown action 'clik 1 2 3'; the actions are click BUTTON X Y [N]"
    "click 1 5x 50|malformed action 'click 1 5x 50'; the actions are")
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

  # The two runs of a program that accumulates, with and without --accum memory, each save a
  # picture of their own, which the other leaves as it was.
  demos "$c" run jitter_persp --accum memory
  expect 0 "./demos run jitter_persp --accum memory"
  local memory plain
  memory=$(saved_picture "$work/out")
  demos "$c" run jitter_persp
  expect 0 "./demos run jitter_persp"
  plain=$(saved_picture "$work/out")
  [ "$memory" = "$c/build/screenshots/jitter_persp-accum-memory.png" ] && [ "$plain" = "$c/build/screenshots/jitter_persp.png" ] &&
    [ -s "$memory" ] && [ -s "$plain" ] && [ "$memory" -ot "$plain" ] ||
    fail "the runs of jitter_persp with and without --accum memory do not save pictures of their own: $memory, $plain"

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

  # A run of a program while another run of it is saving its picture (that run's claim on
  # board_pick.png held here, as it holds it until it ends): a picture of its own, where it says;
  # once that run has ended, board_pick.png again.
  mkdir -p "$c/build/screenshots"
  rm -f "$c/build/screenshots/board_pick"*.png
  exec 7>>"$c/build/screenshots/.board_pick.png.lock"
  flock 7
  demos "$c" run board_pick click 1 50 50
  exec 7>&-
  local p1
  p1=$(saved_picture "$work/out")
  expect 0 "./demos run board_pick while another run saves board_pick.png"
  [ "$p1" = "$c/build/screenshots/board_pick-2.png" ] && [ -s "$p1" ] && [ ! -e "$c/build/screenshots/board_pick.png" ] ||
    fail "a run beside another of the same program did not save a picture of its own: $out"
  demos "$c" run board_pick click 1 50 50
  [ "$(saved_picture "$work/out")" = "$c/build/screenshots/board_pick.png" ] ||
    fail "a run once the other has ended does not save board_pick.png: $out"

  # A first run configured where patch was not installed (here hidden from that run alone by a
  # mount over it, which takes root and a mount namespace): once it is there, try builds the
  # variant.
  local patch
  patch=$(readlink -f "$(command -v patch)")
  if [ "$(id -u)" -ne 0 ] || ! unshare -m true 2>/dev/null; then
    echo "a first run without patch not checked: hiding patch from it takes root and a mount namespace"
    return 0
  fi
  rm -rf "$c/build"
  status=0
  (cd "$c" && exec unshare -m sh -c 'mount --bind /dev/null "$0" && exec env -u DISPLAY ./demos run shaded_triangle' \
    "$patch") >"$work/out" 2>"$work/err" || status=$?
  out=$(cat "$work/out") err=$(cat "$work/err")
  expect 0 "./demos run shaded_triangle without patch"
  grep -q '^DEMO_PATCH:FILEPATH=DEMO_PATCH-NOTFOUND$' "$c/build/CMakeCache.txt" ||
    fail "patch was found where it was hidden: $(grep '^DEMO_PATCH' "$c/build/CMakeCache.txt")"
  demos "$c" try smooth_cube no-culling
  expect 0 "./demos try smooth_cube no-culling once patch is there"
  [ -s "$c/build/screenshots/smooth_cube-try-no-culling.png" ] || fail "./demos try smooth_cube no-culling saved no picture: $out"
}

# stand_in DIR NAME SCRIPT: an executable NAME in DIR running SCRIPT.
stand_in() {
  printf '#!/usr/bin/env bash\n%s\n' "$3" >"$1/$2"
  chmod +x "$1/$2"
}

# path_without DIR TOOL: DIR made a folder of links to everything on PATH but TOOL, for a PATH
# on which TOOL is missing.
path_without() {
  local d f
  mkdir -p "$1"
  for d in ${PATH//:/ }; do
    for f in "$d"/*; do
      [ -x "$f" ] && [ "$(basename "$f")" != "$2" ] && [ ! -e "$1/$(basename "$f")" ] && ln -s "$f" "$1/" || true
    done
  done
}

# test_demos ENV...: ./demos test in the test-word checkout with these settings (and the stand-ins
# first on PATH, unless a PATH is among them), not in CI; sets status, out and err.
test_demos() {
  status=0
  (cd "$c" && env -u CI PATH="$bin:$PATH" "$@" ./demos test) >"$work/out" 2>"$work/err" || status=$?
  out=$(cat "$work/out") err=$(cat "$work/err")
}

test_word() {
  local c=$work/checkout bin=$work/bin tmp=$work/tmp
  copy_checkout "$c"
  mkdir -p "$bin" "$tmp" "$c/build"
  export TMPDIR=$tmp   # what the runs sweep is this case's own
  # cmake and ctest only say they ran, with the GL settings ctest was given; ctest writes the
  # probe's verdict where VERDICT says. The browser tests' packages cannot be fetched where
  # NPM_FAILS is set.
  stand_in "$bin" cmake 'echo "cmake $*" >>"$CALLS"
if [[ " $* " == *" --target web_test_packages "* && -n ${NPM_FAILS:-} ]]; then
  echo "npm error code ECONNREFUSED"
  echo "npm error FetchError: request to http://127.0.0.1:9/pngjs failed, reason: connect ECONNREFUSED" >&2
  exit 1
fi'
  stand_in "$bin" ctest 'echo "ctest $* (GL: ${GALLIUM_DRIVER:-}${MESA_LOADER_DRIVER_OVERRIDE:-})" >>"$CALLS"
[ -z "${VERDICT:-}" ] || echo "# $VERDICT" >"$VERDICT_FILE"'
  # Every Debian package is there: the words go on to what they do.
  stand_in "$bin" dpkg-query 'for p in "$@"; do [[ $p == -* ]] || echo "$p install ok installed"; done'
  export CALLS=$work/calls VERDICT_FILE=$c/build/gl-capabilities.txt
  stand_in "$c/tools" windows.sh 'echo "windows: a stand-in of the Windows build"'
  # Where Wine is absent the checks still run: ./demos finds it through this stand-in.
  [ -x /usr/lib/wine/wine64 ] || command -v wine >/dev/null || stand_in "$bin" wine 'exit 0'

  # A verdict left by an earlier run is not this run's. What test processes killed before their
  # end left is removed: a Wine prefix and an apitrace capture of a process that is gone; not
  # one of a process still running (this script), nor another user's (as root: a folder given
  # to another user id).
  echo "# an old GL: everything can be tested" >"$c/build/gl-capabilities.txt"
  mkdir -p "$tmp/demo-wine-4194305/drive_c" "$tmp/demo-wine-4194306/drive_c/windows"
  # As windows_test names them: the process's number, then a part of its own.
  mkdir -p "$tmp/demo-wine-4194308-Qx1bZ9/drive_c" "$tmp/demo-wine-$$-Live01/drive_c"
  : >"$tmp/trace-list_row-4194305.trace"
  : >"$tmp/trace-board_pick-4194307.trace"
  : >"$tmp/trace-list_row-$$.trace"
  # A capture named after this script's number but written before it started: that number's
  # earlier process left it.
  : >"$tmp/trace-board_pick-$$.trace"
  touch -d "@$(( $(date +%s) - 86400 ))" "$tmp/trace-board_pick-$$.trace"
  local other=""
  if [ "$(id -u)" -eq 0 ]; then
    other=$tmp/demo-wine-4194306
    chown -R 4242:4242 "$other"
    chmod -R go-w "$other"
  else
    echo "another user's leftovers not checked: not root, so no folder can be given to another user here"
  fi
  : >"$CALLS"
  test_demos TMPDIR="$tmp"
  grep -q '^ctest ' "$CALLS" || fail "./demos test did not run the suite: $err"
  [[ $err != *"an old GL"* && $err == *"demos: the GL probe found nothing in this run"* ]] ||
    fail "./demos test gave an old verdict: $err"
  [ ! -e "$tmp/demo-wine-4194305" ] && [[ $err == *"removed $tmp/demo-wine-4194305, left by a test run that was killed"* ]] ||
    fail "the prefix of a killed test run is still there: $err"
  [ ! -e "$tmp/demo-wine-4194308-Qx1bZ9" ] || fail "the prefix of a killed test run, named as windows_test names it, is still there: $err"
  [ -e "$tmp/demo-wine-$$-Live01/drive_c" ] || fail "the prefix of a process still running was removed"
  [ ! -e "$tmp/trace-list_row-4194305.trace" ] && [ ! -e "$tmp/trace-board_pick-4194307.trace" ] &&
    [ ! -e "$tmp/trace-board_pick-$$.trace" ] &&
    [[ $err == *"removed 3 apitrace captures ($tmp/trace-*.trace), left by test runs that were killed"* ]] ||
    fail "the apitrace captures of killed test runs are still there: $(ls "$tmp"); $err"
  [ -e "$tmp/trace-list_row-$$.trace" ] || fail "the capture of a process still running was removed"
  if [ -n "$other" ]; then
    [ -e "$other/drive_c/windows" ] && [[ $err != *"$other"* && $err != *"Permission denied"* ]] ||
      fail "another user's prefix was swept: $err"
  fi
  # The browser tests' packages, before the build, which then knows that they are there.
  grep -qE -- "-DDEMO_WEB_NOT_RUN=( |\$)" "$CALLS" && [ "$(grep -n -- '--target web_test_packages' "$CALLS" | cut -d: -f1)" -lt \
    "$(grep -n -- '^cmake --build [^ ]* -j' "$CALLS" | cut -d: -f1)" ] ||
    fail "./demos test does not install the browser tests' packages before the build: $(cat "$CALLS")"
  test_demos VERDICT="llvmpipe: everything can be tested"
  [[ $err == *"demos: ran on llvmpipe: everything can be tested"* ]] || fail "./demos test gave no verdict of its own: $err"
  # Ctrl-C during the Windows build ends the whole run there: no suite after it.
  if command -v x86_64-w64-mingw32-g++ >/dev/null; then
    stand_in "$c/tools" windows.sh 'exit 130'
    : >"$CALLS"
    test_demos
    [ "$status" -eq 130 ] && [[ $err == *"demos: interrupted during the Windows build"* ]] && ! grep -q '^ctest ' "$CALLS" ||
      fail "./demos test went on after the Windows build was interrupted (status $status): $err"
    stand_in "$c/tools" windows.sh 'echo "windows: a stand-in of the Windows build"'
  fi

  # The other words that build and run: each builds what it needs and runs it (stand-ins of the
  # built tools record how they were run).
  mkdir -p "$c/build/bin"
  local tool
  for tool in demo_gallery demo_diagrams twin_bench; do
    stand_in "$c/build/bin" "$tool" "echo \"$tool \$*\" >>\"\$CALLS\""
  done
  stand_in "$c/tools" windows.sh 'echo "windows.sh $*" >>"$CALLS"'
  local -a words=(
    "gallery|cmake --build $c/build -j|demo_gallery docs/gallery|demo_diagrams docs/lessons/diagrams"
    "bench|cmake --build $c/build -j [0-9]* --target twin_bench|twin_bench"
    "sanitize|cmake --workflow --preset asan"
    "windows|windows.sh $c/build-windows --wine-prefix")
  local entry word want
  for entry in "${words[@]}"; do
    word=${entry%%|*}
    : >"$CALLS"
    status=0
    (cd "$c" && env -u CI PATH="$bin:$PATH" ./demos "$word") >"$work/out" 2>"$work/err" || status=$?
    expect 0 "./demos $word"
    IFS='|' read -ra want <<<"${entry#*|}"
    local w line=0 at
    for w in "${want[@]}"; do   # each in turn, in this order
      at=$(grep -n -- "^$w" "$CALLS" | head -n 1 | cut -d: -f1)
      [ -n "$at" ] && [ "$at" -gt $line ] || { fail "./demos $word did not run '$w' after the calls before it: $(cat "$CALLS")"; break; }
      line=$at
    done
  done
  stand_in "$c/tools" windows.sh 'echo "windows: a stand-in of the Windows build"'

  # --gl GL: the suite runs on that GL.
  local gl
  for gl in softpipe zink llvmpipe; do
    : >"$CALLS"
    status=0
    (cd "$c" && env -u CI PATH="$bin:$PATH" ./demos test --gl $gl) >"$work/out" 2>"$work/err" || status=$?
    err=$(cat "$work/err")
    grep -q "^ctest .*(GL: $gl)\$" "$CALLS" || fail "./demos test --gl $gl did not run the suite on $gl: $(cat "$CALLS"); $err"
  done

  # Packages that cannot be fetched: the browser tests skip, told why, the rest runs; one line at
  # the end says so, and the run ends with status 1.
  : >"$CALLS"
  test_demos NPM_FAILS=1 VERDICT="llvmpipe: everything can be tested"
  expect 1 "./demos test with the browser tests' packages unfetchable"
  local why="npm ci in tests/web failed: FetchError: request to http://127.0.0.1:9/pngjs failed, reason: connect ECONNREFUSED (the whole output: $c/build/web-packages.log)"
  grep -q '^ctest ' "$CALLS" || fail "no test ran where the browser tests' packages could not be fetched: $err"
  grep -qF -- "-DDEMO_WEB_NOT_RUN=$why" "$CALLS" || fail "the browser tests are not told why they do not run: $(cat "$CALLS")"
  [[ $(tail -n 1 <<<"$err") == "demos: the browser checks were skipped: $why" ]] && [ "$(grep -c npm <<<"$err")" -eq 1 ] ||
    fail "./demos test does not end by saying in one line why the browser checks were skipped: $err"

  # Without Xvfb on PATH: one line, and nothing run.
  local nox=$work/no-xvfb
  path_without "$nox" Xvfb
  : >"$CALLS"
  test_demos PATH="$bin:$nox"
  expect 1 "./demos test without Xvfb"
  one_line "demos: the tests show every program on a private X server, Xvfb, which is not on PATH (Debian: xvfb)" \
    "./demos test without Xvfb"
  [ ! -s "$CALLS" ] || fail "./demos test without Xvfb ran: $(cat "$CALLS")"

  # A Windows build that fails: one line saying so and why; the Linux suite runs all the same.
  stand_in "$bin" x86_64-w64-mingw32-g++ 'exit 0'
  stand_in "$c/tools" windows.sh 'echo "[ 50%] Building CXX object CMakeFiles/board_pick.dir/selection/board_pick.cpp.obj"
echo "board_pick.cpp:12:3: error: a planted fault" >&2
exit 1'
  : >"$CALLS"
  test_demos VERDICT="llvmpipe: everything can be tested"
  expect 1 "./demos test with a failing Windows build"
  local why="the Windows build failed: board_pick.cpp:12:3: error: a planted fault (the whole output: $c/build/windows-build.log)"
  [[ $err == *"[ 50%] Building CXX object"* ]] || fail "the Windows build's progress is not shown: $err"
  grep -q '^ctest ' "$CALLS" || fail "the Linux suite did not run after the Windows build failed: $err"
  grep -qF -- "-DDEMO_WINDOWS_NOT_RUN=$why" "$CALLS" || fail "the Windows tests are not told why they do not run: $(cat "$CALLS")"
  [[ $(tail -n 1 <<<"$err") == "demos: $why; its checks under Wine were not run" ]] ||
    fail "./demos test does not end by saying that the Windows build failed: $err"
}

# The build's step that installs the browser tests' packages (npm stood in for), in a checkout
# whose path holds a space, a quote and a non-ASCII letter: it is given that path whole, and it
# is not part of the build's all; where the packages could not be had, those tests skip, saying
# why.
web_packages() {
  local c="$work/odd path, it's é/checkout" bin=$work/bin
  copy_checkout "$c"
  mkdir -p "$bin"
  stand_in "$bin" npm 'printf "%s\n" "$@" >"$NPM_ARGS"; mkdir -p "$3/node_modules"'
  export NPM_ARGS=$work/npm-args
  (cd "$c" && cmake --preset default -B "$c/build" -DDEMO_NPM="$bin/npm") >"$work/out" 2>&1 ||
    fail "the checkout did not configure: $(cat "$work/out")"
  status=0
  cmake --build "$c/build" --target web_test_packages >"$work/out" 2>&1 || status=$?
  out=$(cat "$work/out") err=""
  expect 0 "the build's step of the browser tests' packages"
  [ "$(sed -n 1,3p "$NPM_ARGS" 2>/dev/null | paste -sd '|')" = "ci|--prefix|$c/tests/web" ] ||
    fail "npm was not given the checkout's tests/web whole: $(cat "$NPM_ARGS" 2>/dev/null)"
  [ -e "$c/tests/web/node_modules/.package-lock.json" ] || fail "the step did not note that the packages are there"
  ! grep -q '^tests/all: tests/CMakeFiles/web_test_packages.dir/all' "$c/build/CMakeFiles/Makefile2" ||
    fail "the browser tests' packages are part of the build's all, so that packages which cannot be fetched stop it"

  local why="npm ci in tests/web failed: a planted reason"
  cmake -S "$c" -B "$c/build" -DDEMO_WEB_NOT_RUN="$why" >/dev/null
  status=0
  ctest --test-dir "$c/build" -R '^Web\.(Page|Twin\.shaded_triangle)$' -FA '.*' -V >"$work/out" 2>&1 ||
    status=$?
  out=$(cat "$work/out")
  expect 0 "ctest of the browser tests without their packages"
  [ "$(grep -c "web: skipped: $why" <<<"$out")" -eq 2 ] && [ "$(grep -c 'Skipped' <<<"$out")" -ge 2 ] ||
    fail "the browser tests do not skip saying why: $out"
}

rm -rf "$work"
mkdir -p "$work"
case $case_name in
  refusals) refusals ;;
  runs) runs ;;
  builds) builds ;;
  test-word) test_word ;;
  web-packages) web_packages ;;
  *) echo "unknown case $case_name" >&2; exit 2 ;;
esac
[ $failed -eq 0 ] || exit 1
echo "demos_words: $case_name: every check held"
