#!/usr/bin/env bash
# Builds the Debian packages dovrek-b2b (client) and dovrek-appserver (server) into build/packages/
# (or $DOVREK_PACKAGE_DIR) and prints their paths. Install them with
#   sudo apt-get install ./build/packages/dovrek-b2b_*.deb ./build/packages/dovrek-appserver_*.deb
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${DOVREK_BUILD_DIR:-$root/build}"
out="${DOVREK_PACKAGE_DIR:-$build/packages}"
"$root/scripts/install-deps.sh"
# The packages install under /usr; the service's unit and settings name the configured paths.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$build" -j "$(nproc)"
mkdir -p "$out"
rm -f "$out"/dovrek-b2b_*.deb "$out"/dovrek-appserver_*.deb
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
ls "$out"/dovrek-b2b_*.deb "$out"/dovrek-appserver_*.deb
