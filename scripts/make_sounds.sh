#!/usr/bin/env bash
# Builds the sound synthesiser and writes every game sound into assets/sounds/
# (or into the directory given as the first argument), then checks the result.
# Effects stay WAV; the music is encoded to Ogg Vorbis (Debian's
# vorbis-tools) and checked again as decoded, so its loop joins survive.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$root/assets/sounds}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

if ! command -v oggenc >/dev/null || ! command -v oggdec >/dev/null; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq vorbis-tools
fi

g++ -std=c++20 -O2 -Wall -Wextra "$root/tools/synth.cpp" -o "$work/synth"
mkdir -p "$work/wav" "$work/decoded" "$out"
"$work/synth" "$work/wav"
"$work/synth" --check "$work/wav"

for wav in "$work/wav"/*.wav; do
  name=$(basename "$wav" .wav)
  if [[ $name == music_* ]]; then
    # A fixed stream serial, so the same music gives the same file.
    oggenc -Q -q 4 --serial 1 -o "$out/$name.ogg" "$wav"
    rm -f "$out/$name.wav"
    oggdec -Q -o "$work/decoded/$name.wav" "$out/$name.ogg"
  else
    cp "$wav" "$out/$name.wav"
    cp "$wav" "$work/decoded/$name.wav"
  fi
done
echo "as shipped:"
"$work/synth" --check-decoded "$work/decoded"
