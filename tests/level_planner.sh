#!/usr/bin/env bash
# tools/level_planner.py on a small level-1 build list: the script it writes
# plays the battle it reported, buys every item of the list, and reads back
# as the same list; a broken list is refused with its line.
set -u
bin="$1"
here="$(cd "$(dirname "$0")" && pwd)"
planner="$here/../tools/level_planner.py"
list="$here/plans/level1_two_archers.txt"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "level planner: $*" >&2; exit 1; }

python3 "$planner" --game "$bin" plan "$list" -o "$work/script.txt" --expect won >"$work/planned.json" 2>"$work/log" ||
  fail "plan failed: $(tail -3 "$work/log")"
"$bin" --scenario "$work/script.txt" 2>/dev/null | tail -1 >"$work/played.json"
python3 - "$work/planned.json" "$work/played.json" <<'PY' || exit 1
import json, sys
planned, played = (json.load(open(p)) for p in sys.argv[1:])
if planned != played:
    sys.exit(f"level planner: the script plays {played} but the plan reported {planned}")
if planned["towers"] != {"Archer": 2} or planned["skipped"]:
    sys.exit(f"level planner: not what the list builds: {planned}")
PY
[ "$(grep -c '^tap-button ShowRain' "$work/script.txt")" -ge 2 ] || fail "the rain was not cast on its period"

items() { grep -E '^(build|call|up)' "$1" | awk '{print $1, $2, $3}' | sed 's/ 1$//;s/ *$//'; }
python3 "$planner" extract "$work/script.txt" >"$work/back.txt" || fail "extract failed"
diff <(items "$list") <(items "$work/back.txt") >&2 || fail "the script does not read back as its list"

printf 'level 1\nbuild Node4 Archer\nupp Node4\n' >"$work/bad.txt"
python3 "$planner" --game "$bin" plan "$work/bad.txt" -o "$work/none.txt" 2>"$work/err" && fail "a broken list was planned"
grep -q "bad.txt:3: unknown item 'upp'" "$work/err" || fail "the error does not name the line: $(cat "$work/err")"
[ ! -e "$work/none.txt" ] || fail "a broken list wrote a script"
echo "level planner: ok"
