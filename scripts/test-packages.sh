#!/usr/bin/env bash
# Builds both Debian packages, checks them with lintian, installs them on this machine with dpkg -i
# and tests the installed programs, then purges them again (--keep leaves them installed):
#   - the server's unit command, run as the unit's user in its folder (no systemd needed), answers
#     on a fresh database with demo data; the time from dpkg -i to that first answer is printed;
#   - the database belongs to the service's user, and root is refused on it;
#   - the client's sign-in and search (tst_stock_search) against that installed server;
#   - the installed client, started from its desktop entry under Xvfb, signs in with remembered
#     credentials from the user's ayar.ini and searches;
#   - SIGTERM stops the server with exit code 0.
# Needs root (or sudo) and a port that nothing serves ($DOVREK_PACKAGE_TEST_PORT, default 19090).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${DOVREK_BUILD_DIR:-$root/build}"
out="${DOVREK_PACKAGE_DIR:-$build/packages}"
port="${DOVREK_PACKAGE_TEST_PORT:-19090}"
keep=0
[ "${1:-}" = "--keep" ] && keep=1
sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"

"$root/scripts/install-deps.sh" --packages
"$root/scripts/package.sh" >/dev/null
client_deb=$(ls "$out"/dovrek-b2b_*.deb)
server_deb=$(ls "$out"/dovrek-appserver_*.deb)

step() { echo "== $*"; }
fail() { echo "FAILED: $*" >&2; exit 1; }
answers() ( # GET /datasnap/ping -> 200
  exec 3<>"/dev/tcp/127.0.0.1/$port" || exit 1
  printf 'GET /datasnap/ping HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n' >&3
  head -c 12 <&3 | grep -q ' 200'
) 2>/dev/null

step "package sizes"
for deb in "$client_deb" "$server_deb"; do
  printf '%s: %s bytes, installed %s KiB\n' "$(basename "$deb")" "$(stat -c %s "$deb")" "$(dpkg-deb -f "$deb" Installed-Size)"
  dpkg-deb -f "$deb" Depends Recommends | sed 's/^/  /'
done

step "lintian"
# Errors fail; warnings and notes are shown.
lintian --fail-on error --info "$client_deb" "$server_deb"

answers && fail "something already answers on port $port"
tmp="$(mktemp -d)"
server_pid=""
xvfb_pid=""
client_pid=""
cleanup() {
  for pid in "$client_pid" "$xvfb_pid" "$server_pid"; do
    if [ -n "$pid" ] && kill "$pid" 2>/dev/null; then wait "$pid" 2>/dev/null || true; fi
  done
  if [ "$keep" = 0 ]; then
    $sudo_cmd dpkg --purge dovrek-appserver dovrek-b2b >/dev/null 2>&1 || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT

step "install"
$sudo_cmd dpkg -i "$client_deb" >/dev/null
started=$(date +%s%N)
$sudo_cmd dpkg -i "$server_deb" >/dev/null
installed=$(date +%s%N)

unit=/lib/systemd/system/dovrek-appserver.service
config=/etc/dovrek/appserver.conf
[ -f "$unit" ] && [ -f "$config" ] || fail "unit or settings not installed"
field() { sed -n "s/^$1=//p" "$unit"; }
user=$(field User)
[ -n "$user" ] && [ "$user" != root ] || fail "the unit runs as root"
getent passwd "$user" >/dev/null || fail "the package made no user $user"
# The package's own settings, on a port of the test's, and the installed client may register as
# the demo dealer (it asks from this machine).
$sudo_cmd sed -i -e "s/^port = .*/port = $port/" -e "s/^#demo-register-any = no/demo-register-any = yes/" "$config"

step "the unit's command as $user: $(field ExecStart)"
# What systemd does for this unit, without systemd: its user, folder, umask, descriptor limit and a
# clean environment.
read -r -a exec_start <<<"$(field ExecStart)"
(
  cd "$(field WorkingDirectory)"
  umask "$(field UMask)"
  ulimit -n "$(field LimitNOFILE)"
  exec $sudo_cmd env -i PATH=/usr/bin:/bin HOME="$(getent passwd "$user" | cut -d: -f6)" USER="$user" LOGNAME="$user" \
    setpriv --reuid="$user" --regid="$user" --init-groups -- "${exec_start[@]}"
) >"$tmp/server.log" 2>&1 &
server_pid=$!
deadline=$((SECONDS + 120))
until answers; do
  kill -0 "$server_pid" 2>/dev/null || { cat "$tmp/server.log"; fail "the server ended"; }
  [ "$SECONDS" -lt "$deadline" ] || { cat "$tmp/server.log"; fail "no answer within 120 s"; }
  sleep 0.05
done
answered=$(date +%s%N)
cat "$tmp/server.log"
# The limit of the first answer: generating the demo data, as the server reports it.
generated=$(sed -n 's/.*demo data with .* generated in \([0-9]*\) ms.*/\1/p' "$tmp/server.log")
printf 'dpkg -i of the server package: %d ms; from its start to the first answer: %d ms (demo data: %s ms, ratio %s); in all %d ms\n' \
  $(((installed - started) / 1000000)) $(((answered - installed) / 1000000)) "${generated:-?}" \
  "$(awk -v a=$(((answered - installed) / 1000000)) -v g="${generated:-0}" 'BEGIN { if (g > 0) printf "%.2f", a / g; else print "?" }')" \
  $(((answered - started) / 1000000))

step "the data belongs to $user"
db=$(sed -n 's/^db = //p' "$config")
state=$(dirname "$db")
ls -la "$state"
[ "$(stat -c %U "$db")" = "$user" ] || fail "$db does not belong to $user"
[ -z "$(find "$state" ! -user "$user")" ] || fail "something in $state does not belong to $user"
[ "$(stat -c %a "$state")" = 750 ] || fail "$state is not 0750"
if [ "$(id -u)" -eq 0 ]; then
  if dovrek-appserver --config "$config" --list-workstations >"$tmp/root.out" 2>&1; then
    fail "root was let at the service's database"
  fi
  grep -q "runuser -u $user" "$tmp/root.out" || { cat "$tmp/root.out"; fail "root's refusal does not say what to do"; }
fi

step "sign-in and search through the client against the installed server"
QT_QPA_PLATFORM=offscreen DOVREK_TEST_SERVER_PORT=$port "$build/tests/tst_stock_search"

step "the installed client from its desktop entry"
desktop=/usr/share/applications/dovrek-b2b.desktop
desktop-file-validate "$desktop"
icon=$(sed -n 's/^Icon=//p' "$desktop")
for size in 16 32 48 128; do
  [ -f "/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png" ] || fail "no ${size}px icon $icon"
done
mkdir -p "$tmp/home/.local/share/dovrek"
printf '[kullanici]\nisim=BAYI\nsifre=BAYI123\nhatırla=1\n' >"$tmp/home/.local/share/dovrek/ayar.ini"
Xvfb -displayfd 4 -screen 0 1366x768x24 -nolisten tcp 4>"$tmp/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 1 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$tmp/display")"
read -r -a exec_line <<<"$(sed -n 's/^Exec=//p' "$desktop" | sed 's/ %[fFuUik]//g')"
# A dealer's session: a home of its own, where the settings are looked for, and Turkish.
env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$tmp/home" LANG=tr_TR.UTF-8 \
  DOVREK_SERVER_PORT=$port DOVREK_IP_HOST=127.0.0.1:$port DOVREK_WEB_HOST=127.0.0.1:$port \
  "${exec_line[@]}" >"$tmp/client.log" 2>&1 &
client_pid=$!
window() { timeout "$2" xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -1; }
# Patterns in ASCII: how xdotool reads a title with Turkish letters depends on the locales present.
signin=$(window '^Giri' 30) || true
[ -n "$signin" ] || { cat "$tmp/client.log"; fail "no sign-in dialog"; }
# The remembered name and password are filled in; Enter in each field signs in.
xdotool windowfocus --sync "$signin" key Return key Return
main=$(window '^Dovrek Otomotiv B2B Program' 60) || true
[ -n "$main" ] || { cat "$tmp/client.log"; fail "no main window after the sign-in"; }
grep -q "registered for the demo dealer" "$tmp/server.log" || fail "the server saw no sign-in of this workstation"
sleep 2 # the first load
# The opening advertisements come after the first load; the dealer closes them with Escape.
slideshow=$(window '^Dovrek Otomotiv$' 20) || true
[ -n "$slideshow" ] || { cat "$tmp/client.log"; fail "no opening advertisements after the first load"; }
xdotool windowfocus --sync "$slideshow" key Escape
sleep 1
xdotool windowfocus --sync "$main" type --delay 30 'FREN'
xdotool key Return
sleep 3
kill -0 "$client_pid" 2>/dev/null || { cat "$tmp/client.log"; fail "the client ended"; }
visible=$(xdotool search --onlyvisible --name '.' getwindowname %@ 2>/dev/null | sort -u)
[ "$visible" = "Dovrek Otomotiv B2B Programı" ] || fail "windows after the search: $visible"
kill "$client_pid"; wait "$client_pid" 2>/dev/null || true; client_pid=""
$sudo_cmd runuser -u "$user" -- dovrek-appserver --config "$config" --list-workstations | grep -q otomatik ||
  fail "the administration command does not list the client's workstation"

step "clean stop"
kill -TERM "$server_pid"
code=0
wait "$server_pid" || code=$?
server_pid=""
[ "$code" = 0 ] || fail "the server ended with $code on SIGTERM"

if [ "$keep" = 0 ]; then
  step "purge"
  $sudo_cmd dpkg --purge dovrek-appserver dovrek-b2b >/dev/null
  for path in "$config" "$state" /usr/bin/dovrek-appserver "$desktop"; do
    [ ! -e "$path" ] || fail "$path is still there after the purge"
  done
fi
echo "packages tested"
