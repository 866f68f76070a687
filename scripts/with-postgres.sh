#!/usr/bin/env bash
# Runs a command beside a PostgreSQL server of its own: a new cluster in a temporary folder,
# reachable only through a socket in that folder, stopped and deleted when the command ends,
# however it ends. The command finds the connection string in DOVREK_TEST_POSTGRES.
# Run as root, the cluster belongs to the user postgres (PostgreSQL refuses to run as root).
#   scripts/with-postgres.sh ctest --test-dir build -R tst_methods
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 COMMAND [ARGS...]" >&2; exit 2; }
bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
[ -x "$bin/initdb" ] || { echo "$0: PostgreSQL is not installed (scripts/install-deps.sh)" >&2; exit 2; }

dir="$(mktemp -d "${TMPDIR:-/tmp}/dovrek-pg.XXXXXX")"
as=()
if [ "$(id -u)" -eq 0 ]; then
  chown postgres: "$dir"
  as=(runuser -u postgres --)
fi
port=5432 # the socket's name; the folder is ours alone, so no other server shares it
stop() {
  "${as[@]}" "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$dir"
}
trap stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

"${as[@]}" "$bin/initdb" -D "$dir/data" -U dovrek --auth=trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 \
  || { cat "$dir/initdb.log" >&2; exit 1; }
# Durability is the host's business here: a test cluster does without fsync.
"${as[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
  -o "-c listen_addresses='' -k $dir -p $port -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=300" \
  start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
"$bin/psql" -q -h "$dir" -p "$port" -U dovrek -d postgres -c "CREATE DATABASE dovrek" \
  -c "\\c dovrek" -c "CREATE EXTENSION pg_trgm" >/dev/null

export DOVREK_TEST_POSTGRES="postgresql:///dovrek?host=$dir&port=$port&user=dovrek"
status=0
"$@" || status=$?
exit "$status"
