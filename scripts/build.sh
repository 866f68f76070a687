#!/usr/bin/env bash
# Configures and builds everything into build/ (or $DOVREK_BUILD_DIR); $DOVREK_CMAKE_ARGS adds
# configuration options (the CI's sanitizer build).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${DOVREK_BUILD_DIR:-$root/build}"
# shellcheck disable=SC2086
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${DOVREK_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j "$(nproc)"
