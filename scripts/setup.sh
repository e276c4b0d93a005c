#!/usr/bin/env bash
# Installs what the project needs on Debian (only what is missing), then configures and builds.
#   scripts/setup.sh            the program, the tools and the tests
#   scripts/setup.sh --program  only the program and its sample site (what scripts/run.sh starts)
#   scripts/setup.sh --asan     also the core under AddressSanitizer + UndefinedBehaviorSanitizer
#   scripts/setup.sh --deps     only the Debian packages
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-dev
  libcurl4-openssl-dev libcpp-httplib-dev
  liblhasa-dev lhasa jlha-utils
  libsystemd-dev dbus-daemon
  qt6-base-dev qt6-webengine-dev qt6-translations-l10n libgl-dev libglx-dev libopengl-dev
  xvfb xauth x11-utils fonts-noto-cjk
  dpkg-dev fakeroot file desktop-file-utils appstream lintian
  wget curl time bc
  xmltv-util libxml2-utils python3-icalendar
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

[[ "${1:-}" == "--deps" ]] && exit 0

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGETSORENTA_WERROR=ON >/dev/null
targets=()
[[ "${1:-}" == "--program" ]] && targets=(--target getsorenta sample-site)
cmake --build build -j "$jobs" "${targets[@]}"
if [[ "${1:-}" == "--asan" ]]; then
  fuzz=OFF
  command -v clang++ >/dev/null && fuzz=ON
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGETSORENTA_GUI=OFF -DGETSORENTA_SANITIZE=ON -DGETSORENTA_WERROR=ON \
    -DGETSORENTA_BENCH=OFF >/dev/null
  cmake --build build-asan -j "$jobs"
  if [[ $fuzz == ON ]]; then
    CXX=clang++ CC=clang cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGETSORENTA_GUI=OFF \
      -DGETSORENTA_FUZZ=ON -DGETSORENTA_BENCH=OFF -DGETSORENTA_WERROR=ON >/dev/null
    cmake --build build-fuzz -j "$jobs" --target fuzzers
  fi
fi
