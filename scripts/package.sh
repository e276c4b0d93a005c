#!/usr/bin/env bash
# Builds the Debian package of the installed program: build-package/getsorenta_VERSION_amd64.deb
# (a Release build with Debian's hardening flags; the installed program keeps its files in
# ~/.local/share/GetSorenta). Install it with: sudo apt install ./build-package/getsorenta_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --deps

# Debian's build flags without the path map of the present folder, so that compiles of any checkout
# look alike.
flags() { dpkg-buildflags --get "$1" | sed 's/-ffile-prefix-map=[^ ]*//g'; }
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DGETSORENTA_INSTALLED=ON -DGETSORENTA_WERROR=ON \
  -DGETSORENTA_TESTS=OFF -DGETSORENTA_BENCH=OFF -DCMAKE_INSTALL_PREFIX=/usr \
  "-DCMAKE_C_FLAGS=$(flags CFLAGS) $(flags CPPFLAGS)" "-DCMAKE_CXX_FLAGS=$(flags CXXFLAGS) $(flags CPPFLAGS)" \
  "-DCMAKE_EXE_LINKER_FLAGS=$(flags LDFLAGS) -Wl,-z,now" >/dev/null
cmake --build build-package -j "$(nproc)"
rm -f build-package/getsorenta_*.deb
(cd build-package && cpack -G DEB >/dev/null)
ls build-package/getsorenta_*.deb
