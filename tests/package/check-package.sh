#!/usr/bin/env bash
# Checks a built Debian package without installing it: extracts it into a temporary root, runs the
# extracted command-line tool and program with a temporary HOME, and validates the menu entry, the
# AppStream metainfo and the package itself.
#   tests/package/check-package.sh PACKAGE.deb
set -euo pipefail
package=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
home=$work/home
mkdir -p "$root" "$home"
fail() { echo "check-package: $*" >&2; exit 1; }

dpkg-deb -x "$package" "$root"
user_env=(env -u GETSORENTA_HOME -u XDG_DATA_HOME HOME="$home")
data=$home/.local/share/GetSorenta

help=$("${user_env[@]}" "$root/usr/bin/getsorenta-cli" --help)
grep -qF "使用中: $data (ユーザーのデータフォルダ)" <<<"$help" || fail "--help names another folder: $help"
"${user_env[@]}" "$root/usr/bin/getsorenta-cli" ini set Past place 13
[ -f "$data/iniSRT_V.ini" ] || fail "no settings file under $data"
[ -x "$root/usr/lib/getsorenta/sample-site" ] || fail "no bundled sample site"
# The commands that talk to a site run in the network part: a region out of range is its own refusal.
status=0
survey=$("${user_env[@]}" "$root/usr/bin/getsorenta-cli" survey --region 99 2>&1) || status=$?
[ "$status" -eq 2 ] && grep -qF "地域は番号 1〜47" <<<"$survey" || fail "survey did not reach the network part: $survey"

desktop-file-validate "$root/usr/share/applications/getsorenta.desktop" | tee "$work/desktop.log"
! grep -q "error:" "$work/desktop.log" || fail "desktop-file-validate reported errors"
# --strict fails on warnings as well as errors.
appstreamcli validate --no-net --strict "$root"/usr/share/metainfo/*.metainfo.xml
{ lintian --display-level ">=warning" "$package" 2>&1 || true; } | { grep -v "running with root privileges" || true; } | tee "$work/lintian.log"
! grep -q "^E:" "$work/lintian.log" || fail "lintian reported errors"

# The extracted program, once, until its main window is shown; as root too it runs by itself.
gui_env=(env -u QTWEBENGINE_DISABLE_SANDBOX -u QT_LOGGING_RULES "${user_env[@]}"
         QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --disable-background-networking")
"$here/../gui/run-under-xvfb.sh" bash -c '
  "$@" >"'"$work"'/gui.log" 2>&1 &
  gui=$!
  for _ in $(seq 1 600); do
    if xwininfo -name GetSorenta 2>/dev/null | grep -q "IsViewable"; then
      kill "$gui"; wait "$gui" 2>/dev/null || true
      exit 0
    fi
    kill -0 "$gui" 2>/dev/null || break
    sleep 0.2
  done
  kill "$gui" 2>/dev/null || true
  cat "'"$work"'/gui.log" >&2
  exit 1' gui "${gui_env[@]}" "$root/usr/bin/getsorenta" || fail "the extracted program showed no window"
# Qt WebEngine's start-up block about its graphics stays out of the program's standard error.
! grep -q "qt.webenginecontext\|GL Type" "$work/gui.log" || fail "Qt WebEngine's start-up log reached stderr: $(cat "$work/gui.log")"
echo "check-package: $(basename "$package") passed"
