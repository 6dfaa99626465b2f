#!/usr/bin/env bash
# programs_readers.sh PROGRAMS_DUMP WORK: the shell's reader of programs.txt (tools/programs.sh,
# which ./demos, the web pages and the book read the table through) against the C++ reader
# (PROGRAMS_DUMP, tests/tools/programs_dump.cpp): both give the same dump of programs.txt and of
# a small table; each bad line of a table of them is refused by both in the same one line,
# naming the file and the line; the JavaScript side (tools/web/programs.mjs) gives the programs
# of the shell's reader and refuses that line as it does.
# Each check that fails prints FAILED and what was seen; the script ends with status 1 then.
set -uo pipefail
[ $# -eq 2 ] || { echo "usage: programs_readers.sh PROGRAMS_DUMP WORK" >&2; exit 2; }
dump_tool=$1 work=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
reader=$root/tools/programs.sh
failed=0
fail() { echo "FAILED: $*"; failed=1; }
rm -rf "$work"
mkdir -p "$work"

# both TABLE: runs the two readers' dump of TABLE; sets cpp, shell (their standard output),
# cpp_err, shell_err and their statuses.
both() {
  cpp_status=0 shell_status=0
  cpp=$("$dump_tool" "$1" 2>"$work/cpp.err") || cpp_status=$?
  shell=$("$reader" --table "$1" dump 2>"$work/shell.err") || shell_status=$?
  cpp_err=$(cat "$work/cpp.err") shell_err=$(cat "$work/shell.err")
}

both "$root/programs.txt"
[ $cpp_status -eq 0 ] && [ $shell_status -eq 0 ] && [ -n "$cpp" ] ||
  fail "programs.txt: the readers did not both read it: C++ $cpp_status ($cpp_err), shell $shell_status ($shell_err)"
[ "$cpp" = "$shell" ] || fail "programs.txt: the readers differ: $(diff <(echo "$cpp") <(echo "$shell") | head -n 20)"

# A small table with every field the dump gives.
good=$work/programs.txt
cat >"$good" <<'EOF'
# a comment
[first]
folder here
title The First
window 120 80
magnify 3
shows a first program
keys Esc: quit
prints board hits
stateless
reads back
shape centred when wider
picture start accum-buffer | its start, from the accumulation buffer
picture later click 1 10 10; prints | after a press
try plain gl-errors click 1 5 5 | an experiment that makes a GL error
try other | an experiment without actions
thumbnail later
twin first_core
animation spin 100 later steps start; keys a | it spins
edge 1 2 start later | the edge

[second]
folder there
window 50 60
shows a second program
keys none
shape own tests
EOF
both "$good"
[ $cpp_status -eq 0 ] && [ $shell_status -eq 0 ] && [ "$(grep -c '^program' <<<"$cpp")" -eq 2 ] ||
  fail "the small table: the readers did not both read it: C++ $cpp_status ($cpp_err), shell $shell_status ($shell_err)"
[ "$cpp" = "$shell" ] || fail "the small table: the readers differ: $(diff <(echo "$cpp") <(echo "$shell"))"
grep -qxF "$(printf 'try\tplain\tclick 1 5 5\tan experiment that makes a GL error\tgl-errors')" <<<"$shell" &&
  grep -qxF "$(printf 'picture\tstart\t\tits start, from the accumulation buffer\taccum-buffer')" <<<"$shell" ||
  fail "the small table: the flags of a try and a picture line are not in the dump: $shell"

# The bad lines: LINE@WHAT IT BECOMES (a sed command on that line of the small table)@REFUSAL.
cases=(
  "2@s/.*/folder early\n&/@programs.txt:2: a field before the first [name]"
  "2@s/.*/[first/@programs.txt:2: a program begins with [name]"
  "22@s/.*/[]/@programs.txt:22: a program begins with [name]"
  "8@s/.*/colour red/@programs.txt:8: unknown field 'colour'"
  "11@s/.*/reads front/@programs.txt:11: unknown field 'reads'"
  "12@s/.*/shape sideways/@programs.txt:12: a shape is centred, centred when wider, lower-left, stretched or own tests, not 'sideways'"
  "9@s/.*/prints widths/@programs.txt:9: what a program prints is hits, board hits or line widths, not 'widths'"
  "5@s/.*/window 0 80/@programs.txt:5: a window line is: window WIDTH HEIGHT"
  "5@s/.*/window 120/@programs.txt:5: a window line is: window WIDTH HEIGHT"
  "6@s/.*/magnify 9/@programs.txt:6: a magnify line is: magnify N, N from 2 to 8"
  "14@s/ | / /@programs.txt:14: a picture line is: picture STATE ACTIONS | CAPTION"
  "16@s/ | / /@programs.txt:16: a try line is: try EXP ACTIONS | CAPTION"
  "11@d@programs.txt:12: accum-buffer is for a program that reads back its accumulation (a reads back line first)"
  "5@d@programs.txt:12: the window line comes before the picture lines"
  "27@d@programs.txt:22: second needs a folder, a window line, a shows line, a keys line and a shape line"
  "3@s/.*/folder/@programs.txt:2: first needs a folder, a window line, a shows line, a keys line and a shape line")
for entry in "${cases[@]}"; do
  IFS='@' read -r line edit want <<<"$entry"
  bad=$work/bad/programs.txt
  mkdir -p "$work/bad"
  sed "${line}${edit}" "$good" >"$bad" || { fail "'$edit' is no sed command"; continue; }
  cmp -s "$bad" "$good" && { fail "'$edit' on line $line changed nothing"; continue; }
  both "$bad"
  [ $cpp_status -eq 2 ] && [ "$cpp_err" = "$want" ] && [ -z "$cpp" ] ||
    fail "$want: the C++ reader: status $cpp_status, '$cpp_err'"
  [ $shell_status -eq 2 ] && [ "$shell_err" = "$want" ] && [ -z "$shell" ] ||
    fail "$want: the shell's reader: status $shell_status, '$shell_err'"
done

# The JavaScript side: the programs of the shell's reader, in its order; a bad line refused with
# the same one line.
if command -v node >/dev/null; then
  names=$(cd "$root" && node --input-type=module -e "
    import { programs } from './tools/web/programs.mjs';
    console.log(programs().map((p) => p.name + ' ' + (p.twin || '-') + ' ' + p.pictures.length).join('\n'));" 2>&1)
  want=$("$reader" dump | awk -F '\t' '$1 == "program" { if (n) print n, t, c; n = $2; t = "-"; c = 0 }
    $1 == "twin" { t = $2 } $1 == "picture" && $5 != "accum-buffer" { c++ } END { print n, t, c }')
  [ "$names" = "$want" ] || fail "tools/web/programs.mjs does not give the shell reader's programs: $(diff <(echo "$want") <(echo "$names"))"
  sed '8s/.*/colour red/' "$good" >"$work/bad/programs.txt"
  js=$(cd "$root" && node --input-type=module -e "
    import { programs } from './tools/web/programs.mjs';
    try { programs('$work/bad'); console.log('read'); } catch (e) { console.log(e.message); }" 2>&1)
  [ "$js" = "programs.txt:8: unknown field 'colour'" ] || fail "tools/web/programs.mjs on a bad line: $js"
else
  fail "node is not here to check tools/web/programs.mjs"
fi
[ $failed -eq 0 ] || exit 1
echo "programs_readers: every check held"
