#!/usr/bin/env bash
# tools/web.sh build DIR | check DIR | serve DIR [PORT]
# The core-profile twins in the browser, built with Emscripten as OpenGL ES 3.0 / WebGL 2.
#   build DIR  compiles every twin of programs.txt (core/NAME_core.cpp, on what core/ shares)
#              with em++ into DIR/NAME_core.js and DIR/NAME_core.wasm, copies the page that runs one
#              (tools/web/run.html), writes DIR/index.html, all twins on one page, and
#              DIR/sources.txt: the SHA-256 of every file the build was made from and of every
#              file it made
#   check DIR  compares DIR with the sources now: each source changed since the build, each twin
#              added or gone, each built file changed, and an index.html that programs.txt
#              would now write otherwise, one line each; status 1 where there is any
#   serve DIR [PORT]
#              serves DIR's parent folder on 127.0.0.1 (so the lessons' links work too) and
#              prints the page's address; Ctrl-C ends it
# ./demos web runs these (docs/web is the page in the repository).
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"

say() { echo "web: $*" >&2; }
usage() {
  echo "usage: tools/web.sh build DIR | check DIR | serve DIR [PORT]" >&2
  exit 2
}

# The flags every twin is built with: WebGL 2 only, for a browser. exit() throws Emscripten's
# ExitStatus out of the GLUT callback that called it; run.html takes that as the program's end.
EMFLAGS=(-O2 -std=c++20 -Wall -Wextra -Icore)
LINKFLAGS=(-sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sENVIRONMENT=web)

twins() { sed -n 's/^twin //p' programs.txt; }

# What the twins share: every file of core/ but the twins' own sources (twin.cpp, the scene and
# the accumulation of the two jitter twins, their headers). Each twin is linked with the
# shared sources as one archive, so that it takes only what it calls.
shared_core() {
  local f
  for f in core/*.h core/*.cpp; do
    twins | grep -qxF "$(basename "$f" .cpp)" || echo "$f"
  done
}
# The files the page is made from, besides each twin's own source.
shared_sources() { echo $(shared_core) tools/web/run.html tools/web.sh; }

# em++ runs its JavaScript tools on node, which needs Debian's node modules (acorn) when the
# node on PATH is not Debian's own.
emscripten_env() {
  command -v em++ >/dev/null || { say "em++ is missing (Debian: emscripten)"; exit 1; }
  local d
  for d in /usr/share/nodejs /usr/lib/nodejs /usr/share/javascript; do
    if [ -d "$d/acorn" ]; then
      export NODE_PATH=$d${NODE_PATH:+:$NODE_PATH}
      return 0
    fi
  done
}

emscripten_version() { em++ --version 2>/dev/null | sed -n '1s/.*) \([0-9][0-9.]*\).*/\1/p'; }

# html TEXT: TEXT with the characters HTML gives a meaning escaped.
html() { sed 's/&/\&amp;/g; s/</\&lt;/g; s/>/\&gt;/g; s/"/\&quot;/g' <<<"$1"; }

# field NAME KEY: the first KEY line of NAME's block of programs.txt, without the key.
field() {
  awk -v n="[$1]" -v k="$2 " '/^\[/ { in_block = ($0 == n) }
       in_block && index($0, k) == 1 { print substr($0, length(k) + 1); exit }' programs.txt
}
original_of() {
  awk -v t="$1" '/^\[/ { n = substr($0, 2, length($0) - 2) } $0 == "twin " t { print n }' programs.txt
}

# index_html: the page of all twins, from programs.txt, on standard output.
index_html() {
  local twin name size w h
  cat <<'EOF'
<!doctype html>
<!-- Written by ./demos web build (tools/web.sh) from programs.txt: each twin in a frame of run.html. -->
<html lang="en">
<head>
<meta charset="utf-8">
<link rel="icon" href="data:,">
<title>The modern twins in the browser</title>
<style>
  body { background: #111; color: #ddd; font: 15px/1.5 sans-serif; margin: 1em 2em; }
  a { color: #8cf; }
  code { font-size: 90%; }
  main { display: flex; flex-wrap: wrap; gap: 1.5em 2em; align-items: flex-start; }
  section { flex: 0 0 auto; }
  section p { margin: 0.3em 0; font-size: 90%; }
  h2 { font-size: 120%; margin: 0.2em 0; }
  iframe { border: 1px solid #444; background: #222; display: block; }
  iframe:focus { border-color: #8cf; }   /* the twin that has the keys */
  .about { max-width: 48em; }
</style>
</head>
<body>
<h1>The modern twins in the browser</h1>
<div class="about">
<p>These are <strong>not</strong> the project's programs themselves but their modern twins:
each draws the same picture, takes the same keys and buttons and prints the same reports, written
for OpenGL 3.3 core and here built with Emscripten for <strong>WebGL 2</strong> (OpenGL ES 3.0).</p>
<p>The originals use OpenGL 1.1's fixed-function pipeline: <code>glBegin</code> and
<code>glEnd</code>, the matrix stacks, the fixed lighting, selection mode and the accumulation
buffer. WebGL has none of these, so the originals need a desktop OpenGL (see the lessons for how
to build and run them). The twins do the same work in their own shaders and code: the lighting
equation in a shader, the matrices and the picking on the CPU, the accumulation in the layers
of a texture array, added up by a shader (no float framebuffer is needed).</p>
<p>Click a program to give it the keys; Esc ends it (reload the page to start it again). What a
program prints shows under its picture. Everything here comes from this folder: the page works
offline.</p>
</div>
<main>
EOF
  for twin in $(twins); do
    name=$(original_of "$twin")
    size=$(field "$name" window)
    w=${size% *}
    h=${size#* }
    w=$((w > 320 ? w : 320))
    cat <<EOF
<section id="$name" style="width: $((w + 2))px">
<h2><code>$twin</code>, the twin of <a href="../lessons/$name.md"><code>$name</code></a></h2>
<p>$(html "$(field "$name" shows)")<br>keys: $(html "$(field "$name" keys)")<br>the lesson: <a href="../lessons/$name.md">docs/lessons/$name.md</a></p>
<iframe src="run.html?$twin" title="$twin" width="$((w + 2))" height="$((h + 140))"></iframe>
</section>
EOF
  done
  cat <<'EOF'
</main>
</body>
</html>
EOF
}

# The manifest's lines: "sha256  FILE" for each source (paths from the project's root) and
# each built file (paths from DIR, marked "built").
hash_of() { sha256sum "$1" | cut -d' ' -f1; }

build() {
  local dir=$1 twin tmp
  emscripten_env
  mkdir -p "$dir"
  tmp=$(mktemp -d)
  trap "rm -rf '$tmp'" EXIT
  local shared=() f
  for f in $(shared_core); do
    [[ $f == *.cpp ]] || continue
    say "em++ $(emscripten_version): $f"
    em++ "${EMFLAGS[@]}" -c "$f" -o "$tmp/$(basename "$f" .cpp).o"
    shared+=("$tmp/$(basename "$f" .cpp).o")
  done
  emar rcs "$tmp/libtwins.a" "${shared[@]}"
  for twin in $(twins); do
    [ -e "core/$twin.cpp" ] || { say "programs.txt gives a twin $twin, and core/ has no $twin.cpp"; exit 1; }
    say "em++: $twin"
    em++ "${EMFLAGS[@]}" "core/$twin.cpp" "$tmp/libtwins.a" -o "$tmp/$twin.js" "${LINKFLAGS[@]}"
  done
  # Only now the folder is replaced, so that a failed build leaves the last one whole.
  rm -f "$dir"/*.js "$dir"/*.wasm
  cp "$tmp"/*.js "$tmp"/*.wasm "$dir/"
  chmod 644 "$dir"/*.js "$dir"/*.wasm
  cp tools/web/run.html "$dir/run.html"
  index_html >"$dir/index.html"
  {
    echo "# $dir was built from these sources by ./demos web build, with em++ $(emscripten_version);"
    echo "# tools/web.sh check compares them with the sources now"
    local f
    for f in $(shared_sources); do echo "$(hash_of "$f")  $f"; done
    for twin in $(twins); do echo "$(hash_of "core/$twin.cpp")  core/$twin.cpp"; done
    for f in index.html run.html; do echo "$(hash_of "$dir/$f")  built $f"; done
    for twin in $(twins); do
      for f in "$twin.js" "$twin.wasm"; do echo "$(hash_of "$dir/$f")  built $f"; done
    done
  } >"$dir/sources.txt"
  say "built $(twins | wc -l) twins into $dir"
}

check() {
  local dir=$1 manifest=$1/sources.txt problems=0 hash file rest twin
  if [ ! -e "$manifest" ]; then
    echo "$manifest is missing: ./demos web build makes it"
    return 1
  fi
  while read -r hash file rest; do
    case $hash in '#'*|'') continue ;; esac
    if [ "$file" = built ]; then
      if [ ! -e "$dir/$rest" ]; then
        echo "$dir/$rest is gone since the build: ./demos web build makes it again"; problems=1
      elif [ "$(hash_of "$dir/$rest")" != "$hash" ]; then
        echo "$dir/$rest was changed after the build: ./demos web build makes it again"; problems=1
      fi
    elif [ ! -e "$file" ]; then
      echo "$file is gone since $dir was built: ./demos web build"; problems=1
    elif [ "$(hash_of "$file")" != "$hash" ]; then
      echo "$file changed since $dir was built: ./demos web build"; problems=1
    fi
  done <"$manifest"
  for twin in $(twins); do
    grep -q "  core/$twin.cpp\$" "$manifest" ||
      { echo "$twin is new in programs.txt and not in $dir: ./demos web build"; problems=1; }
  done
  for file in $(sed -n 's/^[0-9a-f]*  built \(.*\)\.wasm$/\1/p' "$manifest"); do
    twins | grep -qxF "$file" ||
      { echo "$file is in $dir but no longer a twin in programs.txt: ./demos web build"; problems=1; }
  done
  if [ -e "$dir/index.html" ] && ! index_html | cmp -s - "$dir/index.html"; then
    echo "$dir/index.html is not what programs.txt gives now (a twin's window, shows or keys line): ./demos web build"
    problems=1
  fi
  [ $problems -eq 0 ] && echo "$dir matches its sources ($(twins | wc -l) twins)"
  return $problems
}

[ $# -ge 2 ] || usage
case $1 in
  build) [ $# -eq 2 ] || usage; build "$2" ;;
  check) [ $# -eq 2 ] || usage; check "$2" ;;
  serve)
    [ $# -le 3 ] || usage
    dir=$(cd "$2" && pwd)
    exec node tools/web/serve.mjs "$(dirname "$dir")" "$(basename "$dir")" ${3:+"$3"} ;;
  *) usage ;;
esac
