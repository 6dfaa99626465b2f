#!/usr/bin/env bash
# tests/tools/header_layouts.sh apple WORK CXX FORWARD_DIR DEFINITIONS SOURCE...
# tests/tools/header_layouts.sh windows WORK CXX SOURCE...
# Compiles each SOURCE (syntax only) against a stand-in of another platform's GL headers, made
# in WORK from this system's own, and fails naming every source that does not compile.
#
# apple: Apple's layout. WORK/apple-sdk holds only GLUT/glut.h, OpenGL/gl.h and OpenGL/glu.h,
#   each including this system's GL/glut.h, GL/gl.h or GL/glu.h by its full path; OpenGL/gl.h,
#   like Apple's, warns (an error here) unless GL_SILENCE_DEPRECATION is defined. The system's
#   GL/ folder is put out of reach: the compile runs with -nostdinc and gets CXX's own search
#   list back through -isystem in the same order, with every folder that holds a GL/ replaced
#   by a folder of links to all its other entries. The sources then find <GL/...> only through
#   FORWARD_DIR, which comes first, as the Mac build puts it, with DEFINITIONS (a CMake list).
# windows: the Windows SDK's GL/gl.h and GL/glu.h, which need <windows.h> first. WORK/windows-sdk
#   holds a GL/gl.h and GL/glu.h that stop with an error unless <windows.h> came first and
#   otherwise go on to MinGW-w64's own, and a GL/glut.h that includes this system's freeglut
#   header by its full path. The compiler is MinGW-w64's x86_64-w64-mingw32-g++; where it is
#   not installed the check says so and exits with 77, which CTest reports as skipped.
# Each stand-in is first checked to hold what it stands for (the hidden GL/ is not found, the
# deprecation and the order errors fire, a correct include compiles).
set -euo pipefail

usage() {
  echo "usage: header_layouts.sh apple WORK CXX FORWARD_DIR DEFINITIONS SOURCE..." >&2
  echo "       header_layouts.sh windows WORK CXX SOURCE..." >&2
  exit 2
}

[ $# -ge 3 ] || usage
mode=$1 work=$2 cxx=$3
shift 3
root=$(cd "$(dirname "$0")/../.." && pwd)
rm -rf "$work"
mkdir -p "$work"

# The folders CXX searches for <...>, in order.
search_list() {
  "$cxx" -E -x c++ -v - </dev/null 2>&1 |
    sed -n '/#include <...> search starts here:/,/End of search list./p' | sed '1d;$d;s/^ *//'
}

# The first folder of CXX's search list with this system's GL headers.
gl_home=
while read -r dir; do
  if [ -f "$dir/GL/gl.h" ] && [ -f "$dir/GL/glu.h" ] && [ -f "$dir/GL/glut.h" ]; then
    gl_home=$dir
    break
  fi
done < <(search_list)
[ -n "$gl_home" ] || { echo "header_layouts: $cxx finds no GL/gl.h, GL/glu.h and GL/glut.h" >&2; exit 1; }

# expect_compile WHAT TEXT COMPILER FLAGS...: TEXT, as a source, must compile.
# expect_error WHAT PATTERN TEXT COMPILER FLAGS...: it must not, with PATTERN in the errors.
expect_compile() {
  local what=$1 text=$2 out
  shift 2
  if ! out=$(printf '%b' "$text" | "$@" -fsyntax-only -x c++ - 2>&1); then
    echo "header_layouts: the stand-in is broken: $what does not compile:" >&2
    echo "$out" >&2
    exit 1
  fi
}
expect_error() {
  local what=$1 pattern=$2 text=$3 out
  shift 3
  if out=$(printf '%b' "$text" | "$@" -fsyntax-only -x c++ - 2>&1); then
    echo "header_layouts: the stand-in is broken: $what compiles" >&2
    exit 1
  fi
  if ! grep -q -- "$pattern" <<<"$out"; then
    echo "header_layouts: the stand-in is broken: $what fails, but not with '$pattern':" >&2
    echo "$out" >&2
    exit 1
  fi
}

# compile_all COMPILER FLAGS... -- SOURCE...: each source with the flags, all at once; fails
# naming those that do not compile, with the start of their errors.
compile_all() {
  local flags=() failed=0 src i=0 pids=()
  while [ "$1" != -- ]; do flags+=("$1"); shift; done
  shift
  [ $# -gt 0 ] || { echo "header_layouts: no sources given" >&2; exit 2; }
  mkdir -p "$work/out"
  for src in "$@"; do
    i=$((i + 1))
    "${flags[@]}" -std=c++20 -Wall -Wextra -fsyntax-only -I"$root/common" -I"$root/accum" \
      "$src" >"$work/out/$i" 2>&1 &
    pids+=($!)
  done
  i=0
  for src in "$@"; do
    if wait "${pids[$i]}"; then
      echo "compiles: ${src#"$root"/}"
    else
      echo "DOES NOT COMPILE: ${src#"$root"/}"
      head -n 12 "$work/out/$((i + 1))"
      failed=$((failed + 1))
    fi
    i=$((i + 1))
  done
  if [ $failed -gt 0 ]; then
    echo "header_layouts: $failed of $# sources do not compile against the $mode stand-in"
    exit 1
  fi
  echo "header_layouts: all $# sources compile against the $mode stand-in"
}

apple() {
  [ $# -ge 3 ] || usage
  local forward=$1 definitions=$2 sdk=$work/apple-sdk hidden=$work/hidden dir n=0 entry
  shift 2
  local search=(-nostdinc) defines=() listed d
  IFS=';' read -r -a listed <<<"$definitions"
  for d in "${listed[@]}"; do defines+=("-D$d"); done
  while read -r dir; do
    if [ -d "$dir/GL" ]; then
      n=$((n + 1))
      mkdir -p "$hidden/$n"
      for entry in "$dir"/* "$dir"/.[!.]*; do
        if [ -e "$entry" ] && [ "$(basename "$entry")" != GL ]; then
          ln -s "$entry" "$hidden/$n/"
        fi
      done
      search+=(-isystem "$hidden/$n")
    else
      search+=(-isystem "$dir")
    fi
  done < <(search_list)

  mkdir -p "$sdk/GLUT" "$sdk/OpenGL"
  cat >"$sdk/GLUT/glut.h" <<EOF
// Stands in for Apple's GLUT/glut.h: this system's freeglut.
#include "$gl_home/GL/glut.h"
EOF
  cat >"$sdk/OpenGL/gl.h" <<EOF
// Stands in for Apple's OpenGL/gl.h, which marks every call deprecated unless told not to.
#ifndef GL_SILENCE_DEPRECATION
#warning "OpenGL is deprecated here: define GL_SILENCE_DEPRECATION to silence this"
#endif
// Apple's gl.h reaches no GL/ folder; Mesa's would include <GL/glext.h> without this.
#define GL_GLEXT_LEGACY
#include "$gl_home/GL/gl.h"
EOF
  cat >"$sdk/OpenGL/glu.h" <<EOF
// Stands in for Apple's OpenGL/glu.h.
#include "$gl_home/GL/glu.h"
EOF

  local cc=("$cxx" -Werror=cpp "${search[@]}" -I"$sdk")
  local h
  for h in GL/gl.h GL/glu.h GL/glut.h; do
    expect_error "<$h> without the forwarding headers" "$h" "#include <$h>\n" "${cc[@]}"
  done
  expect_error "<OpenGL/gl.h> without GL_SILENCE_DEPRECATION" "GL_SILENCE_DEPRECATION" \
    "#include <OpenGL/gl.h>\n" "${cc[@]}"
  expect_compile "<OpenGL/gl.h> with the C++ library" \
    "#include <cstdlib>\n#include <vector>\n#include <OpenGL/gl.h>\nGLenum e = GL_ACCUM;\n" \
    "${cc[@]}" -DGL_SILENCE_DEPRECATION
  compile_all "${cc[@]}" -I"$forward" "${defines[@]}" -- "$@"
}

windows() {
  local mingw=x86_64-w64-mingw32-g++ sdk=$work/windows-sdk h
  if ! command -v $mingw >/dev/null; then
    echo "left out: no $mingw here to check the Windows SDK's header order (./demos windows installs it)"
    exit 77
  fi
  mkdir -p "$sdk/GL"
  for h in gl.h glu.h; do
    cat >"$sdk/GL/$h" <<EOF
// Stands in for the Windows SDK's GL/$h, which uses WINGDIAPI and APIENTRY from <windows.h>
// without including it.
#if !defined(WINGDIAPI) || !defined(APIENTRY)
#error "GL/$h before <windows.h>: the Windows SDK's GL/$h needs <windows.h> first"
#endif
#include_next <GL/$h>
EOF
  done
  cat >"$sdk/GL/glut.h" <<EOF
// freeglut's header; on Windows it includes <windows.h> before GL/gl.h.
#include "$gl_home/GL/glut.h"
EOF
  local cc=($mingw -I"$sdk")
  for h in gl.h glu.h; do
    expect_error "<GL/$h> alone" "needs <windows.h> first" "#include <GL/$h>\n" "${cc[@]}"
  done
  expect_compile "<windows.h> before <GL/gl.h> and <GL/glu.h>" \
    "#include <windows.h>\n#include <GL/gl.h>\n#include <GL/glu.h>\nGLenum e = GL_ACCUM;\n" \
    "${cc[@]}"
  compile_all "${cc[@]}" -- "$@"
}

case $mode in
  apple) apple "$@" ;;
  windows) windows "$@" ;;
  *) usage ;;
esac
