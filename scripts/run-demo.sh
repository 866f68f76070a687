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
  log="$data/dovrek-appserver.log"
  : >"$log"
  "$build/src/dovrek-appserver" --listen "$host" --port "$port" --db "$data/dovrek-demo.db" --demo-register-any \
    "${tls_args[@]}" > >(tee "$log") 2>&1 &
  server_pid=$!
  trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null' EXIT
  # The server opens its port at once; on a first start it serves only once the demo data is made.
  echo "run-demo: waiting for dovrek-appserver on $host:$port to serve (log: $log)"
  told=""
  for _ in $(seq 1 1500); do
    grep -q "listening on" "$log" && break
    if ! kill -0 "$server_pid" 2>/dev/null; then
      echo "run-demo: dovrek-appserver stopped before it served; see $log" >&2
      exit 1
    fi
    if [ -z "$told" ] && grep -q "preparing the demo data" "$log"; then
      echo "run-demo: first start: waiting while the server generates the demo data (once only)"
      told=1
    fi
    sleep 0.2
  done
  if ! grep -q "listening on" "$log"; then
    echo "run-demo: dovrek-appserver does not serve after 5 minutes; see $log" >&2
    exit 1
  fi
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec_prefix=(xvfb-run -a -s "-screen 0 1600x900x24")
else
  exec_prefix=()
fi
"${exec_prefix[@]}" "$build/src/dovrek-b2b"
