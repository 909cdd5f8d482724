#!/usr/bin/env bash
# Builds (after installing what is missing) and starts the game.
set -euo pipefail
cd "$(dirname "$0")/.."
# A window needs a display; without one the game would run unseen. Headless
# runs and scenarios need none.
if [[ "$(uname -s)" == Linux && -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]] &&
   [[ " $* " != *" --headless "* && " $* " != *" --scenario "* ]]; then
  echo "play.sh: no display to show the game on (DISPLAY and WAYLAND_DISPLAY are unset); run it on a desktop, or try --headless or --scenario FILE" >&2
  exit 1
fi
scripts/setup.sh
exec build/towerdefence "$@"
