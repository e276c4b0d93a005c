#!/usr/bin/env bash
# Builds if needed (scripts/setup.sh) and starts the program.
# When the listings site setting is the bundled default (http://127.0.0.1:8642) and nothing listens
# there, the bundled sample site is started first and stopped again when the program exits.
# The program folder is build/bin (or $GETSORENTA_HOME).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display: start this from a desktop session (or try: xvfb-run -a scripts/run.sh)" >&2
  exit 1
fi

listings=$(build/bin/getsorenta-cli ini get Site listings "http://127.0.0.1:8642")
site_pid=""
stop_site() { [ -n "$site_pid" ] && kill "$site_pid" 2>/dev/null && wait "$site_pid" 2>/dev/null; true; }
trap stop_site EXIT
trap 'stop_site; exit 130' INT TERM

if [ "$listings" = "http://127.0.0.1:8642" ] && ! (exec 3<>/dev/tcp/127.0.0.1/8642) 2>/dev/null; then
  ready=$(mktemp)
  build/bin/sample-site --port 8642 >"$ready" &
  site_pid=$!
  for _ in $(seq 1 100); do
    grep -q "listening on" "$ready" && break
    kill -0 "$site_pid" 2>/dev/null || { echo "run: the sample site did not start" >&2; cat "$ready" >&2; exit 1; }
    sleep 0.1
  done
  rm -f "$ready"
  echo "run: sample site on http://127.0.0.1:8642 (stopped when the program exits)"
fi

run_env=(QTWEBENGINE_CHROMIUM_FLAGS="--disable-background-networking --disable-component-update --disable-sync")
# Chromium's sandbox refuses to run as root.
[ "$(id -u)" -eq 0 ] && run_env+=(QTWEBENGINE_DISABLE_SANDBOX=1)
env "${run_env[@]}" build/bin/getsorenta
