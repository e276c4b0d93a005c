#!/usr/bin/env bash
# The archiver and the plain export on a generated store of 517 pages and their images, beside
# Debian's archivers and cp, in one run on warm caches:
#   our "a" against jlha making an -lh5- archive of the same files (sizes and times),
#   our "e" against the lhasa command extracting the same archive,
#   the plain export (media-export with check6=0), which flushes every copy and folder to the media,
#   against cp of the same files followed by sync of the copies and their folders; and beside cp alone.
# Each time is the median of RUNS runs (default 5).
#   bench/lzh_bench.sh [BUILD_DIR]     (default build; needs getsorenta-cli and sample-site built)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${RUNS:-5}
cli=$PWD/$build/bin/getsorenta-cli
site=$PWD/$build/bin/sample-site
for tool in "$cli" "$site"; do
  [ -x "$tool" ] || { echo "lzh_bench: build first ($tool missing)" >&2; exit 1; }
done
for tool in jlha lhasa; do
  command -v "$tool" >/dev/null || { echo "lzh_bench: $tool is not installed (scripts/setup.sh installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home=$work/home
"$site" generate-store "$home" --days 11 --today 2026/12/20 >/dev/null
pages=$(ls "$home/html" | wc -l)
images=$(ls "$home/image" | wc -l)
echo "store: $pages pages ($(du -sb "$home/html" | cut -f1) bytes), $images images ($(du -sb "$home/image" | cut -f1) bytes)"

# median SECONDS of running "$@" $runs times; PREPARE (a command) runs before each, untimed.
median() {
  local times=()
  for ((i = 0; i < runs; i++)); do
    [ -n "${PREPARE:-}" ] && eval "$PREPARE"
    local start=$EPOCHREALTIME
    "$@" >/dev/null 2>&1
    local end=$EPOCHREALTIME
    times+=("$(echo "$end - $start" | bc -l)")
  done
  printf '%s\n' "${times[@]}" | sort -g | sed -n "$(((runs + 1) / 2))p"
}
ratio() { printf '%.3f' "$(echo "$1 / $2" | bc -l)"; }
check() {  # NAME VALUE LIMIT
  if (($(echo "$2 <= $3" | bc -l))); then echo "  $1: $2 (goal <= $3) ok"; else echo "  $1: $2 (goal <= $3) MISSED"; fi
}

out=$work/out
mkdir -p "$out"
# The fixed cost of starting each program (a refused command line; lhasa's help through sh as above),
# which weighs on the small image archive; the program itself calls the archiver in-process.
PREPARE=""
ours_start=$(median "$cli" unlha x)
lhasa_start=$(median sh -c "exec lhasa --help")
echo "start-up: getsorenta-cli ${ours_start}s, lhasa ${lhasa_start}s"
ours_e_total=0
lhasa_e_total=0
for folder in html image; do
  echo "$folder:"
  PREPARE="rm -f '$out/ours_$folder.lzh'"
  ours_a=$(median "$cli" unlha "a \"$out/ours_$folder\" \"$home/$folder/*\"")
  PREPARE="rm -f '$out/jlha_$folder.lzh'"
  jlha_a=$(median sh -c "cd '$home/$folder' && exec jlha a2o5q '$out/jlha_$folder.lzh' *")
  ours_size=$(stat -c %s "$out/ours_$folder.lzh")
  jlha_size=$(stat -c %s "$out/jlha_$folder.lzh")
  echo "  archive: ours $ours_size bytes in ${ours_a}s, jlha $jlha_size bytes in ${jlha_a}s"

  PREPARE="rm -rf '$out/e_ours' && mkdir '$out/e_ours'"
  ours_e=$(median "$cli" unlha "e \"$out/ours_$folder.lzh\" \"$out/e_ours/\"")
  PREPARE="rm -rf '$out/e_lhasa' && mkdir '$out/e_lhasa'"
  lhasa_e=$(median sh -c "cd '$out/e_lhasa' && exec lhasa xq '$out/ours_$folder.lzh'")
  diff -r "$out/e_ours" "$home/$folder" >/dev/null && diff -r "$out/e_lhasa" "$home/$folder" >/dev/null ||
    { echo "lzh_bench: extracted files differ from the store" >&2; exit 1; }
  echo "  extract: ours ${ours_e}s, lhasa ${lhasa_e}s"
  ours_e_total=$(echo "$ours_e_total + $ours_e" | bc -l)
  lhasa_e_total=$(echo "$lhasa_e_total + $lhasa_e" | bc -l)
  check "size ours/jlha" "$(ratio "$ours_size" "$jlha_size")" 1.02
  check "a time ours/jlha" "$(ratio "$ours_a" "$jlha_a")" 1.0
  check "e time ours/lhasa" "$(ratio "$ours_e" "$lhasa_e")" 1.2
  echo "  e time ours/lhasa without start-up: $(ratio "$(echo "$ours_e - $ours_start" | bc -l)" "$(echo "$lhasa_e - $lhasa_start" | bc -l)")"
done
echo "whole store (both archives):"
check "e time ours/lhasa" "$(ratio "$ours_e_total" "$lhasa_e_total")" 1.2

echo "plain export:"
"$cli" --home "$home" ini set Past check6 0
PREPARE="rm -rf '$out/usb' && mkdir '$out/usb'"
export_time=$(median "$cli" --home "$home" media-export "$out/usb")
diff -r "$out/usb/Lumadata/html" "$home/html" >/dev/null || { echo "lzh_bench: export differs" >&2; exit 1; }
PREPARE="rm -rf '$out/cp' && mkdir -p '$out/cp/html' '$out/cp/image'"
cp_time=$(median sh -c "cp '$home'/html/* '$out/cp/html/' && cp '$home'/image/* '$out/cp/image/'")
cp_sync_time=$(median sh -c "cp '$home'/html/* '$out/cp/html/' && cp '$home'/image/* '$out/cp/image/' &&
  sync '$out'/cp/html/* '$out'/cp/image/* '$out/cp/html' '$out/cp/image' '$out/cp' '$out'")
echo "  media-export ${export_time}s, cp and sync ${cp_sync_time}s, cp alone ${cp_time}s"
check "export time ours/(cp and sync)" "$(ratio "$export_time" "$cp_sync_time")" 1.2
echo "  the flush to the media: media-export/cp alone $(ratio "$export_time" "$cp_time")"
