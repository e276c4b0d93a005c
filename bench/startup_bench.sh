#!/usr/bin/env bash
# Start-up time of the program: from process start to the loadFinished of the first stored page,
# median of 5 runs, on a program folder filled by the sample site's store generator (region 8 chosen).
# Without a display it runs itself under xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -x build/bin/getsorenta ] || scripts/setup.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${BENCH_UNDER_XVFB:-}" ]; then
  exec env BENCH_UNDER_XVFB=1 xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$@"
fi

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
build/bin/sample-site generate-store "$home" >/dev/null 2>&1
for setting in "place 8" "windowstate 0"; do
  # shellcheck disable=SC2086
  build/bin/getsorenta-cli --home "$home" ini set Past $setting
done
export GETSORENTA_HOME="$home" GETSORENTA_STARTUP_PROBE=1
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-background-networking --disable-component-update --disable-sync"
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1

times=()
for run in 1 2 3 4 5; do
  start=$(date +%s%N)
  coproc APP { exec build/bin/getsorenta 2>/dev/null; }
  loaded=""
  while IFS= read -r -t 120 line <&"${APP[0]}"; do
    if [[ $line == "first stored page loaded" ]]; then loaded=$(date +%s%N); break; fi
  done
  wait "$APP_PID" || true
  [ -n "$loaded" ] || { echo "run $run: no stored page was loaded" >&2; exit 1; }
  ms=$(((loaded - start) / 1000000))
  echo "run $run: ${ms} ms"
  times+=("$ms")
done
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 3p)
echo "startup to first stored page loaded: median ${median} ms of 5 runs"
