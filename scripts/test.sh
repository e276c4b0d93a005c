#!/usr/bin/env bash
# Sets up (scripts/setup.sh), then runs every test: the normal build, the core under the sanitizers,
# a short run of each fuzzer, and the checks of the Debian package (scripts/package.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --asan

ctest --test-dir build --output-on-failure -j "$(nproc)"
ctest --test-dir build-asan --output-on-failure -j "$(nproc)"
if [ -d build-fuzz ]; then
  for fuzzer in build-fuzz/fuzz/*_fuzzer; do
    [ -x "$fuzzer" ] || continue
    echo "fuzz: $fuzzer"
    "$fuzzer" -max_total_time=10 -seed=1 -print_final_stats=0 >/dev/null 2>"build-fuzz/$(basename "$fuzzer").log" \
      || { cat "build-fuzz/$(basename "$fuzzer").log"; exit 1; }
  done
fi
scripts/package.sh >/dev/null
tests/package/check-package.sh build-package/getsorenta_*_amd64.deb
echo "all tests passed"
