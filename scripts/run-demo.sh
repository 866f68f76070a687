#!/usr/bin/env bash
# Installs the packages, builds, starts the demo server when nothing answers on the configured
# address, and runs the client against it. With DOVREK_SERVER_HOST=https://127.0.0.1 the demo runs
# over TLS with a certificate made for it (scripts/make-tls-cert.sh), which the client trusts.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${DOVREK_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
setting="${DOVREK_SERVER_HOST:-127.0.0.1}"
host="${setting#*://}"
port="${DOVREK_SERVER_PORT:-9090}"
data="${XDG_DATA_HOME:-$HOME/.local/share}/dovrek"
tls_args=()
if [[ "$setting" == https://* ]]; then
  tls="$data/tls"
  if ! openssl x509 -checkend 86400 -noout -in "$tls/server.pem" >/dev/null 2>&1; then
    "$root/scripts/make-tls-cert.sh" "$tls" localhost 127.0.0.1 "$host" >/dev/null
  fi
  tls_args=(--tls-cert "$tls/server.pem" --tls-key "$tls/server.key")
  export DOVREK_CA_FILE="${DOVREK_CA_FILE:-$tls/ca.pem}"
fi
server_pid=""
if ! (exec 3<>"/dev/tcp/$host/$port") 2>/dev/null; then
  mkdir -p "$data"
  "$build/src/dovrek-appserver" --listen "$host" --port "$port" --db "$data/dovrek-demo.db" --demo-register-any "${tls_args[@]}" &
  server_pid=$!
  trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null' EXIT
  for _ in $(seq 1 100); do
    (exec 3<>"/dev/tcp/$host/$port") 2>/dev/null && break
    sleep 0.2
  done
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec_prefix=(xvfb-run -a -s "-screen 0 1600x900x24")
else
  exec_prefix=()
fi
"${exec_prefix[@]}" "$build/src/dovrek-b2b"
