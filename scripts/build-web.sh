#!/usr/bin/env bash
# Builds the game to WebAssembly with Debian's emscripten, from Debian's
# source packages: no download but apt's.
#
#   scripts/build-web.sh           build into build-web/out/ (serve that folder)
#   scripts/build-web.sh --check   also play the level-1 scenario under node and
#                                  compare its hash with the native build's
#   --if-cached                    do nothing (and say so) unless the libraries
#                                  are already built: CI's choice, see test.sh
#
# The libraries are built once into a cache outside the clone
# ($TD_WEB_CACHE, default ~/.cache/towerdefence-web); later runs only rebuild
# the game.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
check=0 if_cached=0
for arg in "$@"; do
  case $arg in
    --check) check=1 ;;
    --if-cached) if_cached=1 ;;
    *) echo "usage: scripts/build-web.sh [--check] [--if-cached]" >&2; exit 2 ;;
  esac
done

cache=${TD_WEB_CACHE:-${XDG_CACHE_HOME:-${HOME:-}/.cache}/towerdefence-web}
prefix=$cache/prefix
libraries=(sdl2 freetype sdl2-image sdl2-ttf sdl2-mixer box2d sqlite3 json)
if ((if_cached)); then
  for lib in "${libraries[@]}"; do
    if [ ! -f "$cache/stamps/$lib" ] || ! command -v emcc >/dev/null; then
      echo "build-web: skipped, the browser libraries are not built on this machine ($cache);" \
        "scripts/build-web.sh builds them once (about 9 minutes on two cores)"
      exit 0
    fi
  done
fi
jobs=${JOBS:-$(nproc)}
# emcc's JS tools look for Debian's node modules here.
export NODE_PATH=/usr/share/nodejs

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)

packages=(emscripten nodejs dpkg-dev tcl cmake nlohmann-json3-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi

sources=(libsdl2 libsdl2-image libsdl2-ttf libsdl2-mixer freetype box2d sqlite3)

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

mkdir -p "$prefix/include" "$prefix/lib" "$cache/build"
cmake_lib sdl2 "$(source_dir libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
cmake_lib freetype "$(source_dir freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
  -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
cmake_lib sdl2-image "$(source_dir libsdl2-image)" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF \
  -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_DEPS_SHARED=OFF
# Its installed config asks for libpng and libjpeg even though stb_image,
# built in, decodes both: answer for them.
for lib in PNG JPEG; do
  printf '# stb_image inside SDL2_image decodes these: nothing to link.\nset(%s_FOUND TRUE)\nif(NOT TARGET %s::%s)\n  add_library(%s::%s INTERFACE IMPORTED)\nendif()\n' \
    "$lib" "$lib" "$lib" "$lib" "$lib" >"$prefix/lib/cmake/SDL2_image/Find$lib.cmake"
done
cmake_lib sdl2-ttf "$(source_dir libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=OFF
cmake_lib sdl2-mixer "$(source_dir libsdl2-mixer)" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
  -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
  -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=STB
cmake_lib box2d "$(source_dir box2d)" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF

# SQLite: Debian ships the full tree; its amalgamation is made with the
# native tools, then compiled once for the browser.
if [ ! -f "$cache/stamps/sqlite3" ]; then
  echo "build-web: building sqlite3"
  b=$cache/build/sqlite3
  rm -rf "$b" && mkdir -p "$b"
  (cd "$b" && "$(source_dir sqlite3)/configure" >"$b.log" 2>&1 && make sqlite3.c >>"$b.log" 2>&1) ||
    { tail -30 "$b.log"; exit 1; }
  emcc -O2 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=0 -c "$b/sqlite3.c" -o "$b/sqlite3.o"
  emar rcs "$prefix/lib/libsqlite3.a" "$b/sqlite3.o"
  cp "$b/sqlite3.h" "$prefix/include/"
  mkdir -p "$cache/stamps" && touch "$cache/stamps/sqlite3"
fi

# nlohmann-json is headers only: Debian's installed copy serves.
if [ ! -f "$cache/stamps/json" ]; then
  cp -r /usr/include/nlohmann "$prefix/include/"
  mkdir -p "$prefix/share/cmake"
  cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
  touch "$cache/stamps/json"
fi
echo "build-web: libraries ready in $prefix"

# The game itself: the only part a second run rebuilds.
mkdir -p build-web
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DTD_TESTS=OFF -DTD_BENCH=OFF >build-web/build.log 2>&1 ||
  { tail -30 build-web/build.log; exit 1; }
cmake --build build-web -j"$jobs" --target towerdefence >>build-web/build.log 2>&1 || { grep -B2 -A8 "error" build-web/build.log | head -60; exit 1; }
out=build-web/out
mkdir -p "$out"
cp build-web/towerdefence.js build-web/towerdefence.wasm build-web/towerdefence.data web/index.html \
  packaging/towerdefence.svg "$out/"
echo "build-web: the page is in $out (serve it, e.g. python3 -m http.server -d $out)"

((check)) || exit 0
# The same scenario, native and in the browser's engine, must end alike.
native=${NATIVE_BUILD:-build}/towerdefence
[ -x "$native" ] || { echo "build-web: --check needs the native build at $native" >&2; exit 1; }
for scenario in tests/scenarios/level1_archers_win.txt; do
  want=$("$native" --scenario "$scenario")
  got=$(cd "$out" && node --no-experimental-fetch towerdefence.js --scenario "/host$root/$scenario")
  if [ "$got" != "$want" ]; then
    printf 'build-web: %s differs in the browser build\n  native: %s\n  web:    %s\n' "$scenario" "$want" "$got" >&2
    exit 1
  fi
  hash=${want##*\"hash\":\"}
  echo "build-web: $scenario plays alike (hash ${hash%%\"*})"
done
