#!/usr/bin/env bash
# Builds the program and its sample site if needed (scripts/setup.sh --program) and starts the program;
# the tests are built by the test command (scripts/test.sh).
# While a site setting is the bundled default (http://127.0.0.1:8642), the program runs the bundled
# sample site privately on a port of its own and stops it when it exits.
# The program folder is build/bin (or $GETSORENTA_HOME).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --program

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display: start this from a desktop session (or try: xvfb-run -a scripts/run.sh)" >&2
  exit 1
fi

run_env=(QTWEBENGINE_CHROMIUM_FLAGS="--disable-background-networking --disable-component-update --disable-sync")
# Chromium's sandbox refuses to run as root.
[ "$(id -u)" -eq 0 ] && run_env+=(QTWEBENGINE_DISABLE_SANDBOX=1)
env "${run_env[@]}" build/bin/getsorenta
