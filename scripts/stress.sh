#!/usr/bin/env bash
# The sanitizers build (clang with ASan and UBSan, any report fatal) and the
# runs that keep bad data a load error: mutated game data through the real
# start-up path, random battles on every level, and short deterministic fuzz
# runs over the kept corpus and the shipped files. Sizes are for CI; pass
# larger ones for a long run:
#   MUTATIONS=300 BATTLES=2 FUZZ_RUNS=1500 scripts/stress.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${SANITIZE_BUILD_DIR:-build-sanitize}
compiler=()
if command -v clang++ >/dev/null; then compiler=(-DCMAKE_CXX_COMPILER=clang++); fi
cmake -S . -B "$build_dir" "${compiler[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTD_SANITIZE=ON \
  -DTD_TESTS=OFF -DTD_BENCH=OFF >/dev/null
targets=(mutate soak)
[ ${#compiler[@]} -gt 0 ] && targets+=(fuzz_loader fuzz_scenario fuzz_journal)
cmake --build "$build_dir" -j"$(nproc)" --target "${targets[@]}"

"$build_dir/stress/mutate" --count "${MUTATIONS:-300}" --seconds 20
"$build_dir/stress/soak" --battles "${BATTLES:-2}" --seconds 300

if [ ${#compiler[@]} -gt 0 ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/loader" "$work/scenario" "$work/journal"
  "$build_dir/fuzz/fuzz_loader" -seed=1 -runs="${FUZZ_RUNS:-1500}" "$work/loader" \
    fuzz/corpus/loader assets/templates assets/scenes assets/animations 2>&1 | tail -1
  "$build_dir/fuzz/fuzz_scenario" -seed=1 -runs="${FUZZ_RUNS:-1500}0" "$work/scenario" \
    fuzz/corpus/scenario tests/scenarios 2>&1 | tail -1
  "$build_dir/fuzz/fuzz_journal" -seed=1 -runs="${FUZZ_RUNS:-1500}0" "$work/journal" fuzz/corpus/journal 2>&1 | tail -1
else
  echo "fuzz runs skipped: no clang"
fi
