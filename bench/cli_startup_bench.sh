#!/usr/bin/env bash
# Start-up of the command-line tool: each command that does not talk to a site, from process start to
# exit, beside cat reading the settings file, the two run in turn; each figure is the median of RUNS runs
# (default 41). Every command runs on a program folder with an empty store and on one with the full
# generated store (36 days, 47 regions): commands that list the store's folders (delete, media-export,
# media-import) do that work on top of their start-up. The last line gives the worst ratio on the empty
# store and the ratio of "unlha e" of the image archive to lhasa's.
#   bench/cli_startup_bench.sh [BUILD_DIR]     (default build; needs getsorenta-cli and sample-site built)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${RUNS:-41}
cli=$PWD/$build/bin/getsorenta-cli
site=$PWD/$build/bin/sample-site
for tool in "$cli" "$site"; do
  [ -x "$tool" ] || { echo "cli_startup_bench: build first ($tool missing)" >&2; exit 1; }
done
command -v lhasa >/dev/null || { echo "cli_startup_bench: lhasa is not installed (scripts/setup.sh installs it)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
empty=$work/empty
full=$work/full
mkdir -p "$empty/html" "$empty/image"
"$site" generate-store "$full" --days 36 --today 2026/12/20 >/dev/null
for home in "$empty" "$full"; do
  "$cli" --home "$home" ini set Past place 8
  "$cli" --home "$home" ini set Past check6 1
done
mkdir -p "$work/images" "$work/out" "$work/media/Lumadata"
cp "$full"/image/* "$work/images/"
"$cli" unlha "a \"$work/image\" \"$work/images/*\"" >/dev/null
head -c 20000 "$full/html/$(ls "$full/html" | head -1)" >"$work/slot.htm"
echo "full store: $(ls "$full/html" | wc -l) pages, $(ls "$full/image" | wc -l) images;" \
  "image archive $(stat -c %s "$work/image.lzh") bytes"

# Milliseconds of one run of "$@" (standard input from $STDIN, default /dev/null).
once() {
  local start=$EPOCHREALTIME
  "$@" <"${STDIN:-/dev/null}" >/dev/null 2>&1 || true
  local end=$EPOCHREALTIME
  echo "($end - $start) * 1000" | bc -l
}
median() { sort -g | sed -n "$(((runs + 1) / 2))p"; }
# side A... -- B...: "A-median B-median" of A and B run in turn.
side() {
  local a=() b=() split
  for ((split = 1; split <= $#; split++)); do [ "${!split}" = "--" ] && break; done
  local first=("${@:1:split-1}") second=("${@:split+1}")
  for ((i = 0; i < runs; i++)); do
    a+=("$(once "${first[@]}")")
    b+=("$(STDIN=/dev/null once "${second[@]}")")
  done
  echo "$(printf '%s\n' "${a[@]}" | median) $(printf '%s\n' "${b[@]}" | median)"
}
ratio() { printf '%.2f' "$(echo "$1 / $2" | bc -l)"; }
worst=0
worst_name=""
# compare NAME ARGUMENTS...: the command on both program folders, each beside cat of its settings file.
compare() {
  local name=$1
  shift
  local line="" home a b r
  for home in "$empty" "$full"; do
    read -r a b < <(side "$cli" --home "$home" "$@" -- cat "$home/iniSRT_V.ini")
    r=$(ratio "$a" "$b")
    line+=$(printf '  %6.2f ms / cat %5.2f ms = %5s' "$a" "$b" "$r")
    if [ "$home" = "$empty" ] && (($(echo "$r > $worst" | bc -l))); then worst=$r; worst_name=$name; fi
  done
  printf '  %-30s%s\n' "$name" "$line"
}
echo "median of $runs runs; empty store, then full store (goal: at most 2 x cat):"
compare "--help" --help
compare "ini get" ini get Past place
compare "address" address 8 2026/12/20 5
compare "pagename" pagename 8 2026/12/20
STDIN=$work/slot.htm compare "rewrite (20 KB page)" rewrite
compare "delete (nothing that old)" delete --until 2000/01/01
compare "media-export (no such folder)" media-export "$work/missing/folder"
compare "media-import (wrong folder)" media-import "$work/out"
compare "unlha (refused line)" unlha x
echo "with work of their own:"
read -r a b < <(side "$cli" --home "$empty" ini set Past bench 1 -- cat "$empty/iniSRT_V.ini")
printf '  %-30s  %6.2f ms / cat %5.2f ms = %5s (writes and syncs the settings file)\n' "ini set" "$a" "$b" "$(ratio "$a" "$b")"

# The image archive beside lhasa, both extracting the same archive into a fresh folder.
e_ours=() e_lhasa=()
for ((i = 0; i < runs; i++)); do
  rm -rf "$work/e" && mkdir "$work/e"
  e_ours+=("$(once "$cli" unlha "e \"$work/image.lzh\" \"$work/e/\"")")
  rm -rf "$work/e" && mkdir "$work/e"
  e_lhasa+=("$(once sh -c "cd '$work/e' && exec lhasa xq '$work/image.lzh'")")
done
a=$(printf '%s\n' "${e_ours[@]}" | median)
b=$(printf '%s\n' "${e_lhasa[@]}" | median)
e_ratio=$(ratio "$a" "$b")
printf '  %-30s  %6.2f ms / lhasa %5.2f ms = %5s (goal <= 1.2)\n' "unlha e image.lzh" "$a" "$b" "$e_ratio"
echo "worst start-up / cat: $worst ($worst_name; goal <= 2); unlha e image.lzh / lhasa: $e_ratio (goal <= 1.2)"
