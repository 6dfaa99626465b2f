#!/usr/bin/env bash
# tools/programs.sh [--table FILE] WORD ...: programs.txt as the shell and JavaScript tools read
# it (./demos, tools/web.sh, the web pages and the book, the suite's scripts), so that none of
# them reads the table on its own.
#   names            the programs, one a line, in table order
#   twins            the core-profile twins, one a line
#   twin-of TWIN     the program whose twin TWIN is (nothing where it is no twin)
#   get NAME FIELD   the program's FIELD (folder, title, shows, keys, twin, thumbnail...)
#   with FIELD       the programs that have FIELD (twin, reads back, stateless...)
#   list             each program, what it shows and its keys, as ./demos list prints them
#   dump             every block, one field a line, tab-separated (tests/tools/programs_dump.cpp
#                    writes the same from the C++ reader, and the suite compares the two)
#   check            nothing, where the table can be read
# A line the reader cannot take ends it with status 2 and one line, "programs.txt:LINE: WHY",
# as the C++ reader (tests/harness/programs.cpp) words it. What this reader checks is the form
# of every line; the actions of picture and try lines, animations and edges are the C++
# reader's to check (every build runs it: the programs_check target).
set -euo pipefail
table=$(cd "$(dirname "$0")/.." && pwd)/programs.txt
if [ "${1:-}" = --table ]; then
  table=$2
  shift 2
fi
[ $# -ge 1 ] || { echo "usage: tools/programs.sh [--table FILE] names|twins|twin-of TWIN|get NAME FIELD|with FIELD|list|dump|check" >&2; exit 2; }
[ -r "$table" ] || { echo "cannot read $table" >&2; exit 2; }

# The table in dump form (one field a line, "program NAME" first, fields tab-separated), or
# the one-line refusal of its first bad line on standard error and status 2.
dump() {
  LC_ALL=C awk -v file="${table##*/}" '
    function bad(n, why) { printf "%s:%d: %s\n", file, n, why > "/dev/stderr"; failed = 1; exit 2 }
    function known(what, value, words,   i, list, w, text) {
      n = split(words, w, "|")
      for (i = 1; i <= n; i++) {
        if (value == w[i]) return
        text = text (i == 1 ? "" : i == n ? " or " : ", ") w[i]
      }
      bad(NR, what " is " text ", not '\''" value "'\''")
    }
    function positive(s) { return s ~ /^[0-9]+$/ && s + 0 >= 1 }
    BEGIN { np = 0 }
    /^$/ || /^#/ { next }
    /^\[/ {
      if (substr($0, length($0)) != "]" || length($0) < 3) bad(NR, "a program begins with [name]")
      np++
      name[np] = substr($0, 2, length($0) - 2); begin[np] = NR; out[np] = "program\t" name[np] "\n"
      has[np] = ""; pics[np] = ""; tries[np] = ""; first[np] = ""
      next
    }
    {
      if (np == 0) bad(NR, "a field before the first [name]")
      sp = index($0, " ")
      field = sp ? substr($0, 1, sp - 1) : $0
      value = sp ? substr($0, sp + 1) : ""
      if (field ~ /^(folder|title|shows|keys|thumbnail|twin)$/) {
        f[np, field] = value
        if (value != "") has[np] = has[np] " " field
      } else if (field == "shape") {
        known("a shape", value, "centred|centred when wider|lower-left|stretched|own tests")
        f[np, "shape"] = value; has[np] = has[np] " shape"
      } else if (field == "prints") {
        known("what a program prints", value, "hits|board hits|line widths")
        f[np, "prints"] = value
      } else if (field == "window") {
        if (split(value, wh) != 2 || !positive(wh[1]) || !positive(wh[2]))
          bad(NR, "a window line is: window WIDTH HEIGHT")
        f[np, "window"] = wh[1] + 0 " " wh[2] + 0; has[np] = has[np] " window"
      } else if (field == "magnify") {
        if (value !~ /^[0-9]+$/ || value + 0 < 2 || value + 0 > 8) bad(NR, "a magnify line is: magnify N, N from 2 to 8")
        f[np, "magnify"] = value + 0
      } else if (field == "stateless") {
        f[np, "stateless"] = "yes"
      } else if (field == "reads" && value == "back") {
        f[np, "reads back"] = "yes"
      } else if (field == "picture" || field == "try") {
        bar = index(value, " | ")
        if (!bar) bad(NR, "a " field " line is: " field (field == "try" ? " EXP" : " STATE") " ACTIONS | CAPTION")
        head = substr(value, 1, bar - 1); caption = substr(value, bar + 3)
        s = index(head, " ")
        state = s ? substr(head, 1, s - 1) : head; actions = s ? substr(head, s + 1) : ""
        flag = ""
        if (field == "try" && (actions == "gl-errors" || substr(actions, 1, 10) == "gl-errors ")) {
          flag = "gl-errors"; actions = substr(actions, 11)
        }
        if (field == "picture" && actions == "accum-buffer") {
          if (f[np, "reads back"] == "") bad(NR, "accum-buffer is for a program that reads back its accumulation (a reads back line first)")
          flag = "accum-buffer"; actions = ""
        }
        if (f[np, "window"] == "") bad(NR, "the window line comes before the " field " lines")
        line = field "\t" state "\t" actions "\t" caption "\t" flag "\n"
        if (field == "picture") pics[np] = pics[np] line
        else tries[np] = tries[np] line
        if (field == "picture" && first[np] == "") first[np] = state
      } else if (field != "animation" && field != "edge") {
        bad(NR, "unknown field '\''" field "'\''")
      }
    }
    END {
      if (failed) exit 2
      for (i = 1; i <= np; i++) {
        h = has[i] " "
        if (h !~ / folder / || h !~ / shows / || h !~ / keys / || h !~ / window / || h !~ / shape /)
          bad(begin[i], name[i] " needs a folder, a window line, a shows line, a keys line and a shape line")
      }
      for (i = 1; i <= np; i++) {
        if (f[i, "thumbnail"] == "") f[i, "thumbnail"] = first[i]
        printf "%s", out[i]
        n = split("folder|title|window|magnify|shows|keys|prints|stateless|reads back|shape|thumbnail|twin", order, "|")
        for (k = 1; k <= n; k++)
          if (f[i, order[k]] != "") printf "%s\t%s\n", order[k], f[i, order[k]]
        printf "%s%s", pics[i], tries[i]
      }
    }' "$table"
}

word=$1
shift
case "$word:$#" in
  dump:0) dump ;;
  check:0) dump >/dev/null ;;
  names:0) dump | awk -F '\t' '$1 == "program" { print $2 }' ;;
  twins:0) dump | awk -F '\t' '$1 == "twin" { print $2 }' ;;
  twin-of:1) dump | awk -F '\t' -v t="$1" '$1 == "program" { n = $2 } $1 == "twin" && $2 == t { print n }' ;;
  get:2) dump | awk -F '\t' -v p="$1" -v f="$2" '$1 == "program" { n = $2 } n == p && $1 == f { print $2 }' ;;
  with:1) dump | awk -F '\t' -v f="$1" '$1 == "program" { n = $2 } $1 == f { print n }' ;;
  list:0) dump | awk -F '\t' '$1 == "program" { n = $2 } $1 == "shows" { s = $2 }
                              $1 == "keys" { printf "%-16s %s\n%-16s %s\n", n, s, "", $2 }' ;;
  *) echo "tools/programs.sh: unknown or incomplete request: $word $*" >&2; exit 2 ;;
esac
