#!/usr/bin/env bash
# Builds (after installing what is missing) and starts the game.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
exec build/towerdefence "$@"
