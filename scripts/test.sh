#!/usr/bin/env bash
# Builds (after installing what is missing) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
ctest --test-dir build --output-on-failure
scripts/stress.sh
# The game built to WebAssembly plays level 1 under node as the native build
# does (its libraries are cached after the first run).
scripts/build-web.sh --check
