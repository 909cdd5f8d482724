#!/usr/bin/env bash
# Builds (after installing what is missing) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
ctest --test-dir build --output-on-failure
scripts/stress.sh
