#!/usr/bin/env bash
# Starts the layout of several server processes on this machine, for trying it and for tests:
# PostgreSQL in a temporary folder (scripts/with-postgres.sh, or the one DOVREK_TEST_POSTGRES
# names), two dovrek-appserver processes on it, and HAProxy in front ending TLS with a certificate
# made for the run (scripts/make-tls-cert.sh). Everything stops when the command ends, or on Ctrl+C.
#   scripts/run-cluster.sh [--port 8443] [--parts 50000] [-- COMMAND ...]
# The command finds DOVREK_CLUSTER_URL (https://127.0.0.1:PORT), DOVREK_CA_FILE (the authority to
# trust), DOVREK_CLUSTER_PIDS (the server processes) and DOVREK_TEST_POSTGRES in its environment.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ -z "${DOVREK_TEST_POSTGRES:-}" ]; then
  exec "$root/scripts/with-postgres.sh" "$0" "$@"
fi
port=8443
parts=50000
while [ $# -gt 0 ]; do
  case "$1" in
    --port) port="$2"; shift 2 ;;
    --parts) parts="$2"; shift 2 ;;
    --) shift; break ;;
    *) echo "usage: $0 [--port PORT] [--parts N] [-- COMMAND ...]" >&2; exit 2 ;;
  esac
done
server="${DOVREK_APPSERVER:-$root/build/src/dovrek-appserver}"
[ -x "$server" ] || { echo "$0: $server not built (scripts/build.sh)" >&2; exit 2; }
command -v haproxy >/dev/null || { echo "$0: haproxy is not installed (scripts/install-deps.sh)" >&2; exit 2; }

dir="$(mktemp -d "${TMPDIR:-/tmp}/dovrek-cluster.XXXXXX")"
pids=()
stop() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$dir"
}
trap stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

"$root/scripts/make-tls-cert.sh" "$dir/tls" >/dev/null
cat "$dir/tls/server.pem" "$dir/tls/server.key" >"$dir/tls/haproxy.pem"

# One after the other: the first makes the schema and the demo data, the second finds them.
ports=()
for n in 1 2; do
  "$server" --listen 127.0.0.1 --port 0 --db "$DOVREK_TEST_POSTGRES" --parts "$parts" >"$dir/app$n.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 600); do
    grep -q "listening on" "$dir/app$n.log" && break
    kill -0 "${pids[-1]}" 2>/dev/null || { cat "$dir/app$n.log" >&2; exit 1; }
    sleep 0.2
  done
  p="$(sed -n 's/.*listening on [^ ]*:\([0-9]*\).*/\1/p' "$dir/app$n.log" | head -n 1)"
  [ -n "$p" ] || { echo "$0: server $n did not start" >&2; cat "$dir/app$n.log" >&2; exit 1; }
  ports+=("$p")
done

export DOVREK_LB_BIND="127.0.0.1:$port" DOVREK_LB_PEM="$dir/tls/haproxy.pem" DOVREK_LB_STATS="$dir/haproxy.sock"
export DOVREK_APP1="127.0.0.1:${ports[0]}" DOVREK_APP2="127.0.0.1:${ports[1]}"
haproxy -db -f "$root/packaging/server/haproxy.cfg" >"$dir/haproxy.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  curl -sf --cacert "$dir/tls/ca.pem" "https://127.0.0.1:$port/datasnap/ping" >/dev/null 2>&1 && break
  sleep 0.2
done

export DOVREK_CLUSTER_URL="https://127.0.0.1:$port" DOVREK_CA_FILE="$dir/tls/ca.pem"
export DOVREK_CLUSTER_PIDS="${pids[0]} ${pids[1]}"
echo "serving on $DOVREK_CLUSTER_URL: HAProxy over servers on ports ${ports[*]}, PostgreSQL at $DOVREK_TEST_POSTGRES"
echo "trust $DOVREK_CA_FILE; logs in $dir"
if [ $# -eq 0 ]; then
  echo "Ctrl+C stops everything"
  wait "${pids[-1]}"
  exit 1
fi
status=0
"$@" || status=$?
exit "$status"
