#!/usr/bin/env bash
# Serves the browser build (scripts/build-web.sh) on localhost, opens it in
# headless Chromium, taps a build spot of level 1 and saves the screenshots
# as docs/screenshots/web_battle.png, web_build_menu.png and web_portrait.png
# (the page turned upright); checks that sound waits for the first tap and
# starts with it, and that saved progress survives a reload.
set -euo pipefail
cd "$(dirname "$0")/.."
cache=${TD_WEB_CACHE:-${XDG_CACHE_HOME:-${HOME:-}/.cache}/towerdefence-web}
out=build-web/out
[ -f "$out/towerdefence.wasm" ] || { echo "web-screenshot: run scripts/build-web.sh first" >&2; exit 1; }

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
if ! command -v chromium >/dev/null && [ -z "${CHROMIUM:-}" ]; then
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq chromium
fi
[ -d "$cache/node/node_modules/playwright-core" ] ||
  npm install --no-audit --no-fund --prefix "$cache/node" playwright-core >/dev/null

port=${PORT:-8765}
"$(command -v /usr/bin/python3 || command -v python3)" -m http.server "$port" --bind 127.0.0.1 --directory "$out" >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  curl -fs -o /dev/null "http://127.0.0.1:$port/index.html" && break
  kill -0 "$server" 2>/dev/null || { echo "web-screenshot: no server on port $port" >&2; exit 1; }
  sleep 0.2
done
NODE_PATH=$cache/node/node_modules node scripts/web_page_shot.mjs \
  "http://127.0.0.1:$port/index.html?level=1" docs/screenshots/web
echo "web-screenshot: docs/screenshots/web_battle.png, web_build_menu.png, web_portrait.png"
