#!/usr/bin/env bash
# twin_bench_check.sh TWIN_BENCH PROGRAMS_TXT: runs the benchmark once, briefly (one start of
# each program, two redraws), and requires its status 0 and, in its first table, a row of
# figures above zero for every program with a twin line in PROGRAMS_TXT; in its second, one for
# every such program that reads its picture back (the buffer column "-" only where the tool says
# that no window gets an accumulation buffer). A missing or malformed row is named.
set -uo pipefail
bench=$1 table=$2
out=$("$bench" --runs 1 --redraws 2)
status=$?
printf '%s\n' "$out"
[ $status -eq 0 ] || { echo "twin_bench ended with status $status" >&2; exit 1; }

reader=$(dirname "$0")/../../tools/programs.sh
twinned=$("$reader" --table "$table" with twin) || exit 1
accumulating=$(grep -xFf <("$reader" --table "$table" with "reads back") <<<"$twinned")
[ -n "$twinned" ] || { echo "no twin lines in $table" >&2; exit 1; }
start=$(sed '/^CPU time of one redraw/,$d' <<<"$out")
redraw=$(sed -n '/^CPU time of one redraw/,$p' <<<"$out")
n='[0-9]+\.[0-9]+'
buffer=$n
grep -q '^(buffer: -' <<<"$redraw" && buffer='-'
bad=0
# row TEXT NAME PATTERN: TEXT has a line NAME PATTERN whose numbers are all above zero.
row() {
  local line
  line=$(grep -E "^$2 +$3\$" <<<"$1")
  if [ -z "$line" ] || grep -qE ' 0\.0+( |$)' <<<"$line"; then
    echo "no row of figures above zero for $2 in: $(grep -E "^$2 " <<<"$1" || echo nothing)" >&2
    bad=1
  fi
}
for p in $twinned; do row "$start" "$p" "$n +$n +$n"; done
for p in $accumulating; do row "$redraw" "$p" "$n +$buffer +$n +$n +($n|-)"; done
[ -n "$accumulating" ] || { echo "no program that reads back has a twin in $table" >&2; bad=1; }
exit $bad
