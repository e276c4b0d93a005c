#!/usr/bin/env bash
# The archiver and the export to media on generated stores, beside Debian's archivers and cp, in one run
# on warm caches: a store of 11 days (517 pages) and the full store of 36 days (1,692 pages, 237 MB), all
# 47 regions each:
#   our "a" against jlha making an -lh5- archive of the same files (sizes and times),
#   our "e" against the lhasa command extracting the same archive,
#   the compressed export (media-export with check6=1) with its peak memory,
#   the plain export (media-export with check6=0), which flushes every copy and folder to the media,
#   against cp of the same files followed by sync of the copies and their folders; and beside cp alone.
# Each time is the median of RUNS runs (default 5); peak memory is the largest resident size of a run.
# The last line gives every ratio of the full store beside its goal.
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
for tool in jlha lhasa /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "lzh_bench: $tool is not installed (scripts/setup.sh installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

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
# peak MB: the largest resident size of one run of "$@" (after PREPARE).
peak() {
  [ -n "${PREPARE:-}" ] && eval "$PREPARE"
  /usr/bin/time -f %M -o "$work/peak" "$@" >/dev/null 2>&1
  printf '%.1f' "$(echo "$(cat "$work/peak") / 1024" | bc -l)"
}
ratio() { printf '%.3f' "$(echo "$1 / $2" | bc -l)"; }
check() {  # NAME VALUE LIMIT
  if (($(echo "$2 <= $3" | bc -l))); then echo "  $1: $2 (goal <= $3) ok"; else echo "  $1: $2 (goal <= $3) MISSED"; fi
}

# The fixed cost of starting each program (a refused command line; lhasa's help through sh as below),
# which weighs on the small image archive; the program itself calls the archiver in-process.
PREPARE=""
ours_start=$(median "$cli" unlha x)
lhasa_start=$(median sh -c "exec lhasa --help")
echo "start-up: getsorenta-cli ${ours_start}s, lhasa ${lhasa_start}s"

summary=""
for days in 11 36; do
  home=$work/home$days
  "$site" generate-store "$home" --days "$days" --today 2026/12/20 >/dev/null
  echo "store of $days days: $(ls "$home/html" | wc -l) pages ($(du -sb "$home/html" | cut -f1) bytes)," \
    "$(ls "$home/image" | wc -l) images ($(du -sb "$home/image" | cut -f1) bytes)"
  out=$work/out$days
  mkdir -p "$out"
  ours_e_total=0
  lhasa_e_total=0
  for folder in html image; do
    echo " $folder:"
    PREPARE="rm -f '$out/ours_$folder.lzh'"
    ours_a=$(median "$cli" unlha "a \"$out/ours_$folder\" \"$home/$folder/*\"")
    ours_a_peak=$(peak "$cli" unlha "a \"$out/ours_$folder\" \"$home/$folder/*\"")
    PREPARE="rm -f '$out/jlha_$folder.lzh'"
    jlha_a=$(median sh -c "cd '$home/$folder' && exec jlha a2o5q '$out/jlha_$folder.lzh' *")
    ours_size=$(stat -c %s "$out/ours_$folder.lzh")
    jlha_size=$(stat -c %s "$out/jlha_$folder.lzh")
    echo "  archive: ours $ours_size bytes in ${ours_a}s (peak ${ours_a_peak} MB), jlha $jlha_size bytes in ${jlha_a}s"

    PREPARE="rm -rf '$out/e_ours' && mkdir '$out/e_ours'"
    ours_e=$(median "$cli" unlha "e \"$out/ours_$folder.lzh\" \"$out/e_ours/\"")
    ours_e_peak=$(peak "$cli" unlha "e \"$out/ours_$folder.lzh\" \"$out/e_ours/\"")
    PREPARE="rm -rf '$out/e_lhasa' && mkdir '$out/e_lhasa'"
    lhasa_e=$(median sh -c "cd '$out/e_lhasa' && exec lhasa xq '$out/ours_$folder.lzh'")
    diff -r "$out/e_ours" "$home/$folder" >/dev/null && diff -r "$out/e_lhasa" "$home/$folder" >/dev/null ||
      { echo "lzh_bench: extracted files differ from the store" >&2; exit 1; }
    echo "  extract: ours ${ours_e}s (peak ${ours_e_peak} MB), lhasa ${lhasa_e}s"
    ours_e_total=$(echo "$ours_e_total + $ours_e" | bc -l)
    lhasa_e_total=$(echo "$lhasa_e_total + $lhasa_e" | bc -l)
    size_ratio=$(ratio "$ours_size" "$jlha_size")
    a_ratio=$(ratio "$ours_a" "$jlha_a")
    e_ratio=$(ratio "$ours_e" "$lhasa_e")
    check "size ours/jlha" "$size_ratio" 1.0
    check "a time ours/jlha" "$a_ratio" 1.0
    if [ "$folder" = html ]; then
      check "e time ours/lhasa" "$e_ratio" 0.35
    else
      check "e time ours/lhasa" "$e_ratio" 1.2
    fi
    echo "  e time ours/lhasa without start-up: $(ratio "$(echo "$ours_e - $ours_start" | bc -l)" "$(echo "$lhasa_e - $lhasa_start" | bc -l)")"
    if [ "$days" = 36 ]; then
      summary+=" $folder: size/jlha $size_ratio, a/jlha $a_ratio, e/lhasa $e_ratio;"
    fi
  done
  echo " whole store (both archives):"
  e_total_ratio=$(ratio "$ours_e_total" "$lhasa_e_total")
  check "e time ours/lhasa" "$e_total_ratio" 0.35

  echo " compressed export:"
  "$cli" --home "$home" ini set Past check6 1
  PREPARE="rm -rf '$out/lzh_usb' && mkdir '$out/lzh_usb'"
  lzh_export_time=$(median "$cli" --home "$home" media-export "$out/lzh_usb")
  lzh_export_peak=$(peak "$cli" --home "$home" media-export "$out/lzh_usb")
  echo "  media-export ${lzh_export_time}s"
  check "media-export peak MB" "$lzh_export_peak" 20

  echo " plain export:"
  "$cli" --home "$home" ini set Past check6 0
  PREPARE="rm -rf '$out/usb' && mkdir '$out/usb'"
  export_time=$(median "$cli" --home "$home" media-export "$out/usb")
  diff -r "$out/usb/Lumadata/html" "$home/html" >/dev/null || { echo "lzh_bench: export differs" >&2; exit 1; }
  PREPARE="rm -rf '$out/cp' && mkdir -p '$out/cp/html' '$out/cp/image'"
  cp_time=$(median sh -c "cp '$home'/html/* '$out/cp/html/' && cp '$home'/image/* '$out/cp/image/'")
  cp_sync_time=$(median sh -c "cp '$home'/html/* '$out/cp/html/' && cp '$home'/image/* '$out/cp/image/' &&
    sync '$out'/cp/html/* '$out'/cp/image/* '$out/cp/html' '$out/cp/image' '$out/cp' '$out'")
  echo "  media-export ${export_time}s, cp and sync ${cp_sync_time}s, cp alone ${cp_time}s"
  plain_ratio=$(ratio "$export_time" "$cp_sync_time")
  check "export time ours/(cp and sync)" "$plain_ratio" 1.2
  echo "  the flush to the media: media-export/cp alone $(ratio "$export_time" "$cp_time")"
  if [ "$days" = 36 ]; then
    summary+=" both e/lhasa $e_total_ratio (goal <= 0.35); compressed export peak ${lzh_export_peak} MB (goal <= 20);"
    summary+=" plain export/(cp and sync) $plain_ratio"
  fi
  rm -rf "$out" "$home"
done
echo "full store:$summary"
