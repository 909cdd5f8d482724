#!/usr/bin/env bash
# Builds the game to WebAssembly with Debian's emscripten, from Debian's
# source packages: no download but apt's. scripts/setup.sh installs the tools.
#
#   scripts/build-web.sh           the page, into build-web/out/ (serve that folder)
#   scripts/build-web.sh --check   the browser check instead: the game without
#                                  a window (no SDL), run by node on scenarios
#                                  of levels 1 and 10, must print the native
#                                  build's lines
#
# The libraries are built once into a cache outside the clone
# ($TD_WEB_CACHE, default ~/.cache/towerdefence-web); later runs only rebuild
# the game.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
check=0
for arg in "$@"; do
  case $arg in
    --check) check=1 ;;
    *) echo "usage: scripts/build-web.sh [--check]" >&2; exit 2 ;;
  esac
done
command -v emcc >/dev/null || { echo "build-web: no emcc; scripts/setup.sh installs emscripten" >&2; exit 1; }

cache=${TD_WEB_CACHE:-${XDG_CACHE_HOME:-${HOME:-}/.cache}/towerdefence-web}
prefix=$cache/prefix
jobs=${JOBS:-$(nproc)}
# emcc's JS tools look for Debian's node modules here.
export NODE_PATH=/usr/share/nodejs

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)

# The check needs only the physics and the saves; the page all of these.
sources=(box2d sqlite3)
((check)) || sources+=(libsdl2 libsdl2-image libsdl2-ttf libsdl2-mixer freetype)

# Source packages of the running suite, through a deb-src entry that lives
# only as long as the download.
fetch_sources() {
  local list=/etc/apt/sources.list.d/towerdefence-web-src.sources
  local suite uris
  suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
  uris=$(apt-get indextargets --format '$(REPO_URI)' "Created-By: Packages" "Codename: $suite" 2>/dev/null | sort -u | head -1)
  [ -n "$uris" ] || { echo "build-web: no apt source for $suite to fetch sources from" >&2; exit 1; }
  printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$uris" "$suite" | "${sudo_cmd[@]}" tee "$list" >/dev/null
  trap '"${sudo_cmd[@]}" rm -f "$list"; "${sudo_cmd[@]}" apt-get update -qq || true' EXIT
  "${sudo_cmd[@]}" apt-get update -qq
  mkdir -p "$cache/src"
  (cd "$cache/src" && apt-get source -qq "${sources[@]}" >"$cache/src/fetch.log" 2>&1) ||
    { tail -20 "$cache/src/fetch.log"; exit 1; }
  "${sudo_cmd[@]}" rm -f "$list"
  "${sudo_cmd[@]}" apt-get update -qq || true
  trap - EXIT
}

source_dir() {  # the unpacked source of package $1
  local d
  d=$(find "$cache/src" -maxdepth 1 -type d -name "$1-[0-9]*" | sort | tail -1)
  [ -n "$d" ] || { echo "build-web: no source of $1 in $cache/src" >&2; exit 1; }
  echo "$d"
}

need_fetch=0
for s in "${sources[@]}"; do
  find "$cache/src" -maxdepth 1 -type d -name "$s-[0-9]*" 2>/dev/null | grep -q . || need_fetch=1
done
((need_fetch)) && fetch_sources

# Builds one CMake library into the prefix, once.
cmake_lib() {
  local name=$1 dir=$2
  shift 2
  [ -f "$cache/stamps/$name" ] && return 0
  echo "build-web: building $name"
  rm -rf "$cache/build/$name"
  emcmake cmake -S "$dir" -B "$cache/build/$name" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$cache/build/$name.log" 2>&1 ||
    { tail -30 "$cache/build/$name.log"; exit 1; }
  cmake --build "$cache/build/$name" -j"$jobs" >>"$cache/build/$name.log" 2>&1 &&
    cmake --install "$cache/build/$name" >>"$cache/build/$name.log" 2>&1 ||
    { tail -30 "$cache/build/$name.log"; exit 1; }
  mkdir -p "$cache/stamps"
  touch "$cache/stamps/$name"
}

# Libraries that do not need each other build side by side: most of their
# time is CMake's configure checks, one compiler run at a time.
pids=()
in_background() { "$@" & pids+=($!); }
wait_all() {
  local failed=0 pid
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
  pids=()
  ((failed == 0)) || exit 1
}

# SQLite: Debian ships the full tree; its amalgamation is made with the
# native tools, then compiled once for the browser.
build_sqlite() {
  [ -f "$cache/stamps/sqlite3" ] && return 0
  echo "build-web: building sqlite3"
  local b=$cache/build/sqlite3
  rm -rf "$b" && mkdir -p "$b"
  (cd "$b" && "$(source_dir sqlite3)/configure" >"$b.log" 2>&1 && make sqlite3.c >>"$b.log" 2>&1 &&
    emcc -O2 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=0 -c sqlite3.c -o sqlite3.o >>"$b.log" 2>&1) ||
    { tail -30 "$b.log"; exit 1; }
  emar rcs "$prefix/lib/libsqlite3.a" "$b/sqlite3.o"
  cp "$b/sqlite3.h" "$prefix/include/"
  touch "$cache/stamps/sqlite3"
}

mkdir -p "$prefix/include" "$prefix/lib" "$cache/build" "$cache/stamps"
# nlohmann-json is headers only: Debian's installed copy serves.
if [ ! -f "$cache/stamps/json" ]; then
  cp -r /usr/include/nlohmann "$prefix/include/"
  mkdir -p "$prefix/share/cmake"
  cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
  touch "$cache/stamps/json"
fi
in_background cmake_lib box2d "$(source_dir box2d)" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF \
  -DBOX2D_BUILD_DOCS=OFF
in_background build_sqlite
if ((!check)); then
  in_background cmake_lib sdl2 "$(source_dir libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
  in_background cmake_lib freetype "$(source_dir freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  wait_all
  in_background cmake_lib sdl2-image "$(source_dir libsdl2-image)" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF \
    -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF \
    -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_DEPS_SHARED=OFF
  in_background cmake_lib sdl2-ttf "$(source_dir libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF \
    -DSDL2TTF_HARFBUZZ=OFF
  in_background cmake_lib sdl2-mixer "$(source_dir libsdl2-mixer)" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
    -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=STB
fi
wait_all
if ((!check)); then
  # SDL2_image's installed config asks for libpng and libjpeg even though
  # stb_image, built in, decodes both: answer for them.
  for lib in PNG JPEG; do
    printf '# stb_image inside SDL2_image decodes these: nothing to link.\nset(%s_FOUND TRUE)\nif(NOT TARGET %s::%s)\n  add_library(%s::%s INTERFACE IMPORTED)\nendif()\n' \
      "$lib" "$lib" "$lib" "$lib" "$lib" >"$prefix/lib/cmake/SDL2_image/Find$lib.cmake"
  done
fi
echo "build-web: libraries ready in $prefix"

# Configures and builds the game into folder $1 (the only part a second run
# rebuilds); the rest are CMake arguments.
build_game() {
  local dir=$1 target=$2
  shift 2
  # CMake keeps the library paths it found: a folder configured against
  # another library cache starts afresh.
  [ "$(cat "$dir/library-cache" 2>/dev/null)" = "$prefix" ] || rm -rf "$dir"
  mkdir -p "$dir"
  echo "$prefix" >"$dir/library-cache"
  emcmake cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DTD_TESTS=OFF -DTD_BENCH=OFF "$@" >"$dir/build.log" 2>&1 ||
    { tail -30 "$dir/build.log"; exit 1; }
  cmake --build "$dir" -j"$jobs" --target "$target" >>"$dir/build.log" 2>&1 ||
    { grep -B2 -A8 "error" "$dir/build.log" | head -60; exit 1; }
}

if ((!check)); then
  build_game build-web towerdefence
  out=build-web/out
  mkdir -p "$out"
  cp build-web/towerdefence.js build-web/towerdefence.wasm build-web/towerdefence.data web/index.html \
    packaging/towerdefence.svg "$out/"
  echo "build-web: the page is in $out (serve it, e.g. python3 -m http.server -d $out)"
  exit 0
fi

# The same scenario, native and in the browser's engine, must end alike.
native=${NATIVE_BUILD:-build}/towerdefence
[ -x "$native" ] || { echo "build-web: --check needs the native build at $native" >&2; exit 1; }
# -O1: the same line as at -O3 (no fast-math), and built and run the quickest.
build_game build-web-check towerdefence_check -DTD_WEB_CHECK=ON -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG"
# Level 1 with archers, and level 10's mixed build for every tower, power
# and enemy kind.
for scenario in tests/scenarios/level1_archers_win.txt tests/scenarios/level10_mixed_win.txt; do
  want=$("$native" --assets-dir assets --scenario "$scenario")
  got=$(node --no-experimental-fetch build-web-check/towerdefence_check.js --assets-dir "/host$root/assets" \
    --scenario "/host$root/$scenario")
  if [ "$got" != "$want" ]; then
    printf 'build-web: %s differs in the browser build\n  native: %s\n  web:    %s\n' "$scenario" "$want" "$got" >&2
    exit 1
  fi
  hash=${want##*\"hash\":\"}
  echo "build-web: $scenario plays alike (hash ${hash%%\"*})"
done
