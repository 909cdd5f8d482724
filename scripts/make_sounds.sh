#!/usr/bin/env bash
# Builds the sound synthesiser and writes every game sound into assets/sounds/
# (or into the directory given as the first argument), then checks the result.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$root/assets/sounds}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

g++ -std=c++20 -O2 -Wall -Wextra "$root/tools/synth.cpp" -o "$work/synth"
"$work/synth" "$out"
"$work/synth" --check "$out"
