#!/usr/bin/env bash
# One region's import over the 27-day range from the sample site with LATENCY ms before every response
# (default 20) and 8 offered days (today .. today + 7), beside wget fetching the same addresses one
# after the other, in one run:
#   wall time, requests, bytes and peak memory of `getsorenta-cli import`,
#   the latency floor: the fewest sequential round trips the import's order allows with at most
#   6 connections (each day's probe, then its six slots together, then its images six at a time),
#   times the latency,
#   wget's time for the list of addresses the import asked for, in the same order,
#   the six-connection floor: requests / 6 x latency;
# then the import of all 47 regions beside `wget -P6` (xargs -P 6 wget) and `curl -P6` (curl --parallel
# --parallel-max 6) fetching the addresses the import asked for, with its six-connection floor.
# The last line gives every ratio.
#   bench/import_bench.sh [BUILD_DIR]     (default build; needs getsorenta-cli and sample-site built)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
latency=${LATENCY:-20}
today=2026/12/20
cli=$PWD/$build/bin/getsorenta-cli
site=$PWD/$build/bin/sample-site
for tool in "$cli" "$site"; do
  [ -x "$tool" ] || { echo "import_bench: build first ($tool missing)" >&2; exit 1; }
done
for tool in wget curl xargs /usr/bin/time bc; do
  command -v "$tool" >/dev/null || { echo "import_bench: $tool is not installed (scripts/setup.sh installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
site_pid=
cleanup() {
  [ -n "$site_pid" ] && kill "$site_pid" 2>/dev/null && wait "$site_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The site prints "listening on PORT" once it accepts connections.
mkfifo "$work/ready"
"$site" --port 0 --latency-ms "$latency" --today "$today" --from 0 --to 7 --log "$work/requests.log" >"$work/ready" &
site_pid=$!
read -r _ _ port <"$work/ready"
root=http://127.0.0.1:$port

home=$work/home
mkdir -p "$home"
"$cli" --home "$home" ini set Site listings "$root"
start=$EPOCHREALTIME
/usr/bin/time -v -o "$work/time.txt" "$cli" --home "$home" import --region 8 --today "$today" 2>"$work/captions.txt"
end=$EPOCHREALTIME
wall=$(echo "$end - $start" | bc -l)
peak_kb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
cp "$work/requests.log" "$work/import.log"
requests=$(wc -l <"$work/import.log")
pages=$(ls "$home/html" | wc -l)
images=$(ls "$home/image" | wc -l)

# The floor: per day one round trip for the probe; for an offered day one for its six slots and
# ceil(images / 6) for its images. A day's lines start with its probe.
rounds=$(awk '
  function close_day() { if (seen) { r += 1; if (slots) r += 1; r += int((imgs + 5) / 6) } }
  /^\/tables\// { day = substr($0, 9, 4); if (!seen || day != cur || imgs > 0) { close_day(); seen = 1; cur = day; slots = 0; imgs = 0 } else slots++; next }
  { imgs++ }
  END { close_day(); print r }' "$work/import.log")
floor=$(echo "$rounds * $latency / 1000" | bc -l)

# wget: the same addresses, one after the other, over one kept-alive connection where it can.
sed "s|^|$root|" "$work/import.log" >"$work/addresses.txt"
start=$EPOCHREALTIME
wget -q -O "$work/wget.out" -i "$work/addresses.txt" || true
end=$EPOCHREALTIME
wget_time=$(echo "$end - $start" | bc -l)
bytes=$(stat -c %s "$work/wget.out")

# The six-connection floor of a list of requests: requests / 6 round trips of the latency each.
six_floor() { echo "$1 / 6 * $latency / 1000" | bc -l; }
one_floor=$(six_floor "$requests")

# All 47 regions, the same window, beside wget and curl with six connections each fetching the
# addresses the import asked for.
home47=$work/home47
mkdir -p "$home47"
"$cli" --home "$home47" ini set Site listings "$root"
for code in $(sed -n 's/.*Region{"[^"]*", "\([^"]\+\)".*/\1/p' src/model/Region.cpp); do
  "$cli" --home "$home47" ini set Ken "$code" True
done
before=$(wc -l <"$work/requests.log")
start=$EPOCHREALTIME
/usr/bin/time -v -o "$work/time47.txt" "$cli" --home "$home47" import --region 8 --today "$today" 2>/dev/null
end=$EPOCHREALTIME
wall47=$(echo "$end - $start" | bc -l)
peak47_kb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time47.txt")
tail -n +"$((before + 1))" "$work/requests.log" >"$work/import47.log"
requests47=$(wc -l <"$work/import47.log")
pages47=$(ls "$home47/html" | wc -l)
floor47=$(six_floor "$requests47")
sed "s|^|$root|" "$work/import47.log" >"$work/addresses47.txt"

mkdir -p "$work/wget47"
start=$EPOCHREALTIME
xargs -P 6 -n 100 wget -q -O /dev/null <"$work/addresses47.txt" || true
end=$EPOCHREALTIME
wget47=$(echo "$end - $start" | bc -l)

sed 's|.*|url = "&"\noutput = "/dev/null"|' "$work/addresses47.txt" >"$work/curl47.cfg"
start=$EPOCHREALTIME
curl -s --no-progress-meter --parallel --parallel-max 6 -K "$work/curl47.cfg" || true
end=$EPOCHREALTIME
curl47=$(echo "$end - $start" | bc -l)

check() {  # NAME VALUE LIMIT
  if (($(echo "$2 <= $3" | bc -l))); then echo "  $1: $2 (goal <= $3) ok"; else echo "  $1: $2 (goal <= $3) MISSED"; fi
}
printf 'import of one region, 27 days, 8 offered, %d ms latency per response\n' "$latency"
printf '  wall time %.3f s, %d requests, %d bytes, %d pages, %d images stored\n' "$wall" "$requests" "$bytes" "$pages" "$images"
printf '  latency floor %d round trips = %.3f s; wget one after the other %.3f s\n' "$rounds" "$floor" "$wget_time"
printf '  peak memory %d kB\n' "$peak_kb"
check "time / wget time" "$(printf '%.3f' "$(echo "$wall / $wget_time" | bc -l)")" 0.4
check "time / floor" "$(printf '%.3f' "$(echo "$wall / $floor" | bc -l)")" 1.5
check "peak memory MB" "$(printf '%.1f' "$(echo "$peak_kb / 1024" | bc -l)")" 32
r_one=$(printf '%.3f' "$(echo "$wall / $one_floor" | bc -l)")
printf '  six-connection floor %d / 6 x %d ms = %.3f s\n' "$requests" "$latency" "$one_floor"
check "time / six-connection floor" "$r_one" 1.2

printf 'import of all 47 regions, %d ms latency per response\n' "$latency"
printf '  wall time %.3f s, %d requests, %d pages, peak memory %d kB\n' "$wall47" "$requests47" "$pages47" "$peak47_kb"
printf '  six-connection floor %d / 6 x %d ms = %.3f s; wget -P6 %.3f s; curl -P6 %.3f s\n' \
  "$requests47" "$latency" "$floor47" "$wget47" "$curl47"
r47=$(printf '%.3f' "$(echo "$wall47 / $floor47" | bc -l)")
r47w=$(printf '%.3f' "$(echo "$wall47 / $wget47" | bc -l)")
r47c=$(printf '%.3f' "$(echo "$wall47 / $curl47" | bc -l)")
check "time / six-connection floor" "$r47" 1.15
check "time / wget -P6 time" "$r47w" 1.0
check "time / curl -P6 time" "$r47c" 1.0
echo "ratios: one region / floor $r_one, 47 regions / floor $r47, / wget -P6 $r47w, / curl -P6 $r47c"
