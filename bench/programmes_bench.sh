#!/usr/bin/env bash
# The programmes of a full store (47 regions x 36 days) beside a search that reads every page too
# (時 stands in every hour cell), in one run on warm caches:
#   `getsorenta-cli programmes` against `getsorenta-cli search 時` (goal: at most 1x);
#   the peak memory of `programmes` (goal: at most 32 MB).
# Each time is the median of RUNS runs (default 5), the two commands taking turns.
#   bench/programmes_bench.sh [BUILD_DIR]     (default build; needs getsorenta-cli and sample-site)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${RUNS:-5}
cli=$PWD/$build/bin/getsorenta-cli
site=$PWD/$build/bin/sample-site
for tool in "$cli" "$site"; do
  [ -x "$tool" ] || { echo "programmes_bench: build first ($tool missing)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home=$work/home
"$site" generate-store "$home" --days 36 --today 2026/12/20 >/dev/null
echo "store: $(ls "$home/html" | wc -l) pages, $(du -sb "$home/html" | cut -f1) bytes"
cat "$home"/html/* >/dev/null

programmes=() search=()
for ((i = 0; i < runs; i++)); do
  t0=$EPOCHREALTIME
  "$cli" --home "$home" programmes >"$work/programmes.tsv"
  t1=$EPOCHREALTIME
  "$cli" --home "$home" search 時 >"$work/search.txt"
  t2=$EPOCHREALTIME
  programmes+=("$(echo "$t1 - $t0" | bc -l)")
  search+=("$(echo "$t2 - $t1" | bc -l)")
done
mid=$(((runs + 1) / 2))
median() { printf '%s\n' "$@" | sort -g | sed -n "${mid}p"; }
ours=$(median "${programmes[@]}")
theirs=$(median "${search[@]}")
ratio=$(printf '%.2f' "$(echo "$ours / $theirs" | bc -l)")
verdict() { if (($(echo "$1 <= $2" | bc -l))); then echo ok; else echo MISSED; fi; }
echo "programmes: ${ours}s ($(wc -l <"$work/programmes.tsv") programmes), search 時: ${theirs}s ($(wc -l <"$work/search.txt") hits), ratio $ratio (goal <= 1) $(verdict "$ratio" 1)"

peak_kb=$( { /usr/bin/time -v "$cli" --home "$home" programmes >/dev/null; } 2>&1 | sed -n 's/.*Maximum resident set size (kbytes): //p')
peak_mb=$(printf '%.1f' "$(echo "$peak_kb / 1024" | bc -l)")
echo "peak memory of programmes: ${peak_mb} MB (goal <= 32) $(verdict "$peak_mb" 32)"
echo "ratios: time $ratio (goal <= 1); peak ${peak_mb} MB / 32 MB = $(printf '%.2f' "$(echo "$peak_mb / 32" | bc -l)")"
