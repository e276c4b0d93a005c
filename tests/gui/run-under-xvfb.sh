#!/usr/bin/env bash
# Runs a test on a private Xvfb. The server picks a free display itself (-displayfd), so parallel
# runs and other X servers on the machine can never take the same number.
set -euo pipefail
dir=$(mktemp -d)
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$dir"' EXIT
mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
server=$!
if ! read -r -t 60 number <"$dir/display"; then
  echo "run-under-xvfb: Xvfb did not start" >&2
  cat "$dir/xvfb.log" >&2
  exit 1
fi
DISPLAY=":$number" "$@"
