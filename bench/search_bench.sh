#!/usr/bin/env bash
# The search of a full store (47 regions x 36 days) beside grep, in one run on warm caches:
#   a title that every page holds and one that no page holds, `getsorenta-cli search` against
#   `LC_ALL=C grep -c -F` of the title's code page 932 bytes over the same files (goal: at most 2x);
#   the peak memory of the command-line search (goal: at most 32 MB);
#   the time to the first hit that the window would show (goal: at most 100 ms).
# Each time is the median of RUNS runs (default 7), the two commands taking turns.
#   bench/search_bench.sh [BUILD_DIR]     (default build; needs getsorenta-cli, sample-site, search_first_hit_bench)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${RUNS:-7}
cli=$PWD/$build/bin/getsorenta-cli
site=$PWD/$build/bin/sample-site
firsthit=$PWD/$build/bin/search_first_hit_bench
for tool in "$cli" "$site" "$firsthit"; do
  [ -x "$tool" ] || { echo "search_bench: build first ($tool missing)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home=$work/home
"$site" generate-store "$home" --days 36 --today 2026/12/20 >/dev/null
pages=$(ls "$home/html" | wc -l)
echo "store: $pages pages, $(du -sb "$home/html" | cut -f1) bytes"
cat "$home"/html/* >/dev/null

everywhere=おはようニュース
nowhere=幻の番組ＸＹＺ
cp932() { printf '%s' "$1" | iconv -f UTF-8 -t CP932; }
# grep -L and -l exit 1 when they list nothing.
missing=$(cd "$home/html" && { LC_ALL=C grep -L -F "$(cp932 "$everywhere")" -- * || true; } | wc -l)
found=$(cd "$home/html" && { LC_ALL=C grep -l -F "$(cp932 "$nowhere")" -- * || true; } | wc -l)
[ "$missing" -eq 0 ] && [ "$found" -eq 0 ] || { echo "search_bench: the titles are not in every page and in none" >&2; exit 1; }

# Runs "$1" and "$2" (shell commands) in turn $runs times; prints the median seconds of each. The
# output goes to a file: with its output on /dev/null, grep stops at the first match of each file.
pair() {
  local a=() b=()
  for ((i = 0; i < runs; i++)); do
    local t0=$EPOCHREALTIME
    sh -c "$1" >"$work/out-a" 2>&1 || true
    local t1=$EPOCHREALTIME
    sh -c "$2" >"$work/out-b" 2>&1 || true
    local t2=$EPOCHREALTIME
    a+=("$(echo "$t1 - $t0" | bc -l)")
    b+=("$(echo "$t2 - $t1" | bc -l)")
  done
  local mid=$(((runs + 1) / 2))
  echo "$(printf '%s\n' "${a[@]}" | sort -g | sed -n "${mid}p") $(printf '%s\n' "${b[@]}" | sort -g | sed -n "${mid}p")"
}
ratio() { printf '%.2f' "$(echo "$1 / $2" | bc -l)"; }
verdict() { if (($(echo "$1 <= $2" | bc -l))); then echo ok; else echo MISSED; fi; }

ratios=()
for title in "$everywhere" "$nowhere"; do
  bytes=$(cp932 "$title")
  read -r ours grep_time < <(pair "exec '$cli' --home '$home' search '$title'" \
    "cd '$home/html' && LC_ALL=C exec grep -c -F '$bytes' -- *")
  hits=$( { "$cli" --home "$home" search "$title" || true; } | wc -l)
  r=$(ratio "$ours" "$grep_time")
  ratios+=("$r")
  echo "\"$title\": search ${ours}s ($hits hits), grep -c -F ${grep_time}s, ratio $r (goal <= 2) $(verdict "$r" 2)"
done

peak_kb=$( { /usr/bin/time -f '%M' "$cli" --home "$home" search "$everywhere" >/dev/null; } 2>&1 | tail -1)
peak_mb=$(printf '%.1f' "$(echo "$peak_kb / 1024" | bc -l)")
echo "peak memory of the search: ${peak_mb} MB (goal <= 32) $(verdict "$peak_mb" 32)"

first_line=$("$firsthit" "$home/html" "$everywhere" "$runs")
first_ms=$(echo "$first_line" | sed -E 's/^first hit ([0-9.]+) ms.*/\1/')
echo "window: $first_line (goal: first hit <= 100 ms) $(verdict "$first_ms" 100)"
echo "ratios: every page ${ratios[0]}, no page ${ratios[1]}; peak ${peak_mb} MB; first hit ${first_ms} ms"
