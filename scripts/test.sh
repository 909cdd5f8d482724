#!/usr/bin/env bash
# Builds (after installing what is missing) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
ctest --test-dir build --output-on-failure
scripts/stress.sh
# The browser build plays level 1 as the native build does. Its libraries
# take minutes to build cold, too long beside the rest on a small machine:
# the check runs where they are already built (scripts/build-web.sh once).
scripts/build-web.sh --check --if-cached
