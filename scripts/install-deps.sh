#!/usr/bin/env bash
# Installs every Debian package the project builds, runs and tests with. Safe to run again.
# --fuzz adds clang and its libFuzzer runtime (scripts/fuzz.sh); --packages what the test of the
# installed packages needs (scripts/test-packages.sh).
set -euo pipefail
packages=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6concurrent6 libgl1-mesa-dev qt6-translations-l10n
  libcpp-httplib-dev libssl-dev zlib1g-dev libbrotli-dev libmicrohttpd-dev
  libxlsxwriter-dev libjpeg-dev libsqlite3-dev libpq-dev libsodium-dev libcurl4-openssl-dev
  postgresql postgresql-contrib haproxy
  libgtest-dev libbenchmark-dev libsimdjson-dev
  xvfb xauth fonts-dejavu-core
  unzip openssl
  qt6-webengine-dev poppler-utils
)
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang libclang-rt-14-dev)
fi
if [ "${1:-}" = "--packages" ]; then
  packages+=(lintian desktop-file-utils xdotool adduser sensible-utils)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi
