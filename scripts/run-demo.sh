#!/usr/bin/env bash
# Installs the packages, builds, starts the demo server when nothing answers on the configured
# address, and runs the client against it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${DOVREK_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
host="${DOVREK_SERVER_HOST:-127.0.0.1}"
port="${DOVREK_SERVER_PORT:-9090}"
server_pid=""
if ! curl -fs "http://$host:$port/datasnap/ping" >/dev/null 2>&1 && \
   ! (exec 3<>"/dev/tcp/$host/$port") 2>/dev/null; then
  data="${XDG_DATA_HOME:-$HOME/.local/share}/dovrek"
  mkdir -p "$data"
  "$build/src/dovrek-appserver" --listen "$host" --port "$port" --db "$data/dovrek-demo.db" --demo-register-any &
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
