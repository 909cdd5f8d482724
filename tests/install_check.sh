#!/usr/bin/env bash
# Installs the build into a fresh prefix and plays the installed game from
# an unrelated folder: it must find its own data, not the source tree's.
# usage: install_check.sh BUILD_DIR SCENARIO
set -euo pipefail
build=$(cd "$1" && pwd)
scenario=$(realpath "$2")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "install check: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
mkdir "$tmp/elsewhere" && cd "$tmp/elsewhere"
game=$tmp/prefix/bin/towerdefence
for f in share/towerdefence/scenes/build.json share/towerdefence/fonts/DejaVuSans.ttf \
  share/applications/towerdefence.desktop share/icons/hicolor/scalable/apps/towerdefence.svg \
  share/doc/towerdefence/LICENSE share/doc/towerdefence/LICENSE-DejaVu.txt; do
  [ -f "$tmp/prefix/$f" ] || fail "nothing installed at $f"
done

version=$("$game" --version)
[[ $version =~ ^towerdefence\ [0-9]+\.[0-9]+\.[0-9]+ ]] || fail "--version said: $version"
grep -qx "assets: $tmp/prefix/share/towerdefence" <<<"$version" || fail "installed game looks elsewhere: $version"
# The environment variable and then the option win over the installed data.
[ "$(TOWERDEFENCE_ASSETS=/x "$game" --version | tail -1)" = "assets: /x" ] || fail "TOWERDEFENCE_ASSETS ignored"
[ "$(TOWERDEFENCE_ASSETS=/x "$game" --assets-dir . --version | tail -1)" = "assets: ." ] || fail "--assets-dir does not win"

installed=$("$game" --scenario "$scenario")
built=$("$build/towerdefence" --scenario "$scenario")
[ "$installed" = "$built" ] || fail "the installed game plays differently: $installed vs $built"
echo "install check: ok ($installed)"
