#!/usr/bin/env bash
# The XMLTV export of a full store (47 regions x 36 days) beside the search for a character that every
# stored page holds (時, of the hour cells), so that both read every page they cover:
#   `getsorenta-cli xmltv --days 8` for all 47 regions (into a file) against
#   `getsorenta-cli search 時` over the whole store (goal: the export takes at most the search's time).
# Each time is the median of RUNS runs (default 5), the two commands taking turns, on warm caches.
#   bench/xmltv_bench.sh [BUILD_DIR]     (default build; needs getsorenta-cli and sample-site)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${RUNS:-5}
cli=$PWD/$build/bin/getsorenta-cli
site=$PWD/$build/bin/sample-site
for tool in "$cli" "$site"; do
  [ -x "$tool" ] || { echo "xmltv_bench: build first ($tool missing)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home=$work/home
# The store's days start yesterday, so today's broadcast day and the seven after it are all stored.
"$site" generate-store "$home" --days 36 --today "$(date +%Y/%m/%d)" >/dev/null
pages=$(ls "$home/html" | wc -l)
echo "store: $pages pages, $(du -sb "$home/html" | cut -f1) bytes"
cat "$home"/html/* >/dev/null
missing=$(cd "$home/html" && { LC_ALL=C grep -L -F "$(printf '時' | iconv -f UTF-8 -t CP932)" -- * || true; } | wc -l)
[ "$missing" -eq 0 ] || { echo "xmltv_bench: 時 is not in every stored page" >&2; exit 1; }

all_regions=()
for ((r = 1; r <= 47; r++)); do all_regions+=(--region "$r"); done
median() { sort -g | sed -n "$(((runs + 1) / 2))p"; }
ours=() theirs=()
for ((i = 0; i < runs; i++)); do
  t0=$EPOCHREALTIME
  "$cli" --home "$home" xmltv --days 8 "${all_regions[@]}" --quiet --output "$work/listings.xml"
  t1=$EPOCHREALTIME
  "$cli" --home "$home" search 時 >"$work/hits" || true
  t2=$EPOCHREALTIME
  ours+=("$(echo "$t1 - $t0" | bc -l)")
  theirs+=("$(echo "$t2 - $t1" | bc -l)")
done
xmltv_time=$(printf '%s\n' "${ours[@]}" | median)
search_time=$(printf '%s\n' "${theirs[@]}" | median)
programmes=$(grep -c '<programme ' "$work/listings.xml")
channels=$(grep -c '<channel ' "$work/listings.xml")
echo "xmltv --days 8, 47 regions: ${xmltv_time}s ($channels channels, $programmes programmes, $(stat -c %s "$work/listings.xml") bytes)"
echo "search 時, whole store: ${search_time}s ($(wc -l <"$work/hits") hits)"
peak_kb=$( { /usr/bin/time -f '%M' "$cli" --home "$home" xmltv --days 8 "${all_regions[@]}" --quiet --output "$work/again.xml"; } 2>&1 | tail -1)
echo "peak memory of the export: $(printf '%.1f' "$(echo "$peak_kb / 1024" | bc -l)") MB"
ratio=$(printf '%.2f' "$(echo "$xmltv_time / $search_time" | bc -l)")
verdict=MISSED
(($(echo "$ratio <= 1" | bc -l))) && verdict=ok
echo "ratio: xmltv / search $ratio (goal <= 1) $verdict"
