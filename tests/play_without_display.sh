#!/usr/bin/env bash
# scripts/play.sh on a machine without a display: one line, a non-zero exit,
# and no build or window started.
set -u
root="$(cd "$(dirname "$0")/.." && pwd)"
err="$(env -u DISPLAY -u WAYLAND_DISPLAY bash "$root/scripts/play.sh" --level 1 2>&1 >/dev/null)"
rc=$?
lines="$(printf '%s\n' "$err" | grep -c .)"
if [[ $rc -eq 0 || $lines -ne 1 || "$err" != *"no display"* ]]; then
  echo "expected one 'no display' line and a failure, got rc=$rc, $lines lines: $err" >&2
  exit 1
fi
