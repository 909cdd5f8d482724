#!/usr/bin/env bash
# A level-1 battle played by a script on a saved-progress folder, killed
# with SIGKILL in the middle, then resumed and played on: it has the towers,
# gold, lives, wave and enemies of the last journaled frame, and goes on
# exactly as an uninterrupted run of the same inputs does. (The script
# pauses mid-fight and then waits, so the kill cannot come too late.)
set -u
bin="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "resume after kill: $*" >&2; exit 1; }

prefix="seed 5
level 1
wait 0.5
tap-on Node Node1
wait 0.3
tap-on Turret Archer
tap-on Turret Archer
wait 1
tap-on Circle_Spawn
wait 20
tap-button PauseGame"
then="tap-button ConTinue
run-frames 600"
# Paused, a headless hour passes in about two seconds: twenty of them give
# the kill time to come even on a loaded machine (one 50-minute wait was
# sometimes over before it came).
{ printf '%s\n' "$prefix"; for _ in $(seq 20); do echo "wait 3600"; done; } > "$work/battle.txt"
printf '%s\n' "$then" > "$work/then.txt"

# Journal batches written so far (one a second of play, one per press).
batches() {
  python3 - "$work/data/progress.db" <<'PY' 2>/dev/null || echo 0
import sqlite3, sys
try:
    print(sqlite3.connect(sys.argv[1], timeout=0.05).execute("select count(*) from journal").fetchone()[0])
except Exception:
    print(0)
PY
}

"$bin" --data-dir "$work/data" --scenario "$work/battle.txt" >/dev/null 2>&1 &
pid=$!
for _ in $(seq 1 2000); do
  [[ "$(batches)" -ge 40 ]] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.01
done
kill -9 "$pid" 2>/dev/null || fail "the battle ended before it could be killed"
wait "$pid" 2>/dev/null

field() { python3 -c "import json,sys; d=json.loads(sys.argv[1]); print(json.dumps(d[sys.argv[2]], sort_keys=True))" "$1" "$2"; }
: > "$work/nothing.txt"
at="$("$bin" --data-dir "$work/data" --resume --scenario "$work/nothing.txt" 2>"$work/err")" ||
  fail "resume failed: $(cat "$work/err")"
frames="$(field "$at" frames)"
printf '%s\n' "$prefix" > "$work/prefix.txt"
before="$(field "$("$bin" --scenario "$work/prefix.txt")" frames)"
[[ "$frames" -gt "$before" ]] || fail "resumed before the pause (frame $frames of $before): $at"

# Resumed and played on, against the same battle never interrupted.
resumed="$("$bin" --data-dir "$work/data" --resume --scenario "$work/then.txt" 2>"$work/err")" ||
  fail "resume failed: $(cat "$work/err")"
printf '%s\nrun-frames %d\n%s\n' "$prefix" $((frames - before)) "$then" > "$work/straight.txt"
straight="$("$bin" --scenario "$work/straight.txt")"
[[ "$(field "$resumed" outcome)" == '"running"' ]] || fail "not running after resume: $resumed"
for f in frames money life wave enemies kills towers units hash; do
  [[ "$(field "$resumed" $f)" == "$(field "$straight" $f)" ]] ||
    fail "$f differs: resumed $(field "$resumed" $f), uninterrupted $(field "$straight" $f)"
done
[[ "$(field "$resumed" towers)" == '{"Archer": 1}' ]] || fail "the tower is gone: $resumed"
echo "resumed at frame $frames: $(field "$resumed" money) gold, $(field "$resumed" life) lives, wave $(field "$resumed" wave)"
