#!/usr/bin/env bash
# Times a start from the command line to the first battle frame of level 1
# in a 1920x1080 window: with a cold sprite cache (an empty cache folder)
# and a warm one (the folder a first start has filled). Prints the median
# of several runs of each, in milliseconds, process exit included. The GL
# driver's own shader cache (Mesa keeps it in the same cache folder) is
# warm in both, as a phone's driver cache is whatever the game's holds.
#   scripts/startup_time.sh [GAME-BINARY] [RUNS]
# Without a display it runs itself under a virtual one.
set -euo pipefail
cd "$(dirname "$0")/.."
game=${1:-build/towerdefence}
runs=${2:-7}
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$game" "$runs"
fi
[ -x "$game" ] || { echo "no game binary at $game (build it first)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export MESA_SHADER_CACHE_DIR=$work/shaders

# One start; prints its wall time in milliseconds.
start_once() {
  local cache=$1 t0 t1
  t0=$(date +%s%N)
  XDG_CACHE_HOME=$cache "$game" --level 1 --window 1920x1080 --frames 1 --data-dir "$work/data" >/dev/null 2>&1
  t1=$(date +%s%N)
  echo $(((t1 - t0) / 1000000))
}

median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

# The machine's load moves these figures by tens of milliseconds: said with them.
load=$(cut -d' ' -f1 /proc/loadavg 2>/dev/null || echo "?")
mkdir -p "$work/data"
# Disk caches warm; its rasters kept in a folder of its own, not the user's.
XDG_CACHE_HOME=$work/warmup "$game" --level 1 --window 1920x1080 --frames 1 --data-dir "$work/data" >/dev/null 2>&1 || true
cold=$(for i in $(seq "$runs"); do rm -rf "$work/cold"; start_once "$work/cold"; done | median)
rm -rf "$work/warm"
start_once "$work/warm" >/dev/null
warm=$(for i in $(seq "$runs"); do start_once "$work/warm"; done | median)
echo "first level 1 frame at 1920x1080: cold cache ${cold} ms, warm cache ${warm} ms (median of $runs, load $load)"
