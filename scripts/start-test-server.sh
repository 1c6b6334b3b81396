#!/usr/bin/env bash
# Starts a Firebird server on 127.0.0.1 for the server-mode tests and prints the lines
#   QEL_TEST_SERVER=127.0.0.1/<port>
#   QEL_TEST_SERVER_PASSWORD=<password>
#   QEL_TEST_SERVER_PID=<pid>
#   QEL_TEST_SERVER_ROOT=<folder>   (remove it after stopping the server)
# Prints nothing and exits 1 when no server can be started (the tests then skip, saying so).
#
# The server runs from a root folder of its own with a copy of the installed security
# database, so that its fresh SYSDBA password leaves the machine's own Firebird alone and
# several test servers (and the machine's server) can run side by side.
set -uo pipefail

server=/usr/sbin/firebird
install_root=/usr/lib/x86_64-linux-gnu/firebird/3.0
security_db=/var/lib/firebird/3.0/system/security3.fdb
[ -x "$server" ] || { echo "Firebird-Server $server fehlt" >&2; exit 1; }
[ -d "$install_root" ] || { echo "Firebird-Installation $install_root fehlt" >&2; exit 1; }
[ -r "$security_db" ] || { echo "Keine Leserechte auf $security_db" >&2; exit 1; }

port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
port=""
for p in $(seq 3051 3099); do
  if ! port_in_use "$p"; then port=$p; break; fi
done
[ -n "$port" ] || { echo "Kein freier Port für den Test-Server" >&2; exit 1; }

root=$(mktemp -d "${TMPDIR:-/tmp}/qel-test-server.XXXXXX") || exit 1
fail() { echo "$1" >&2; rm -rf "$root"; exit 1; }
for entry in "$install_root"/*; do
  case "$(basename "$entry")" in
    firebird.conf|databases.conf) ;;
    *) ln -s "$(readlink -f "$entry")" "$root/$(basename "$entry")" ;;
  esac
done
cp "$security_db" "$root/security3.fdb" && chmod 0600 "$root/security3.fdb" \
  || fail "Sicherheitsdatenbank konnte nicht kopiert werden"
{ cat "$install_root/firebird.conf"; echo "SecurityDatabase = $root/security3.fdb"; } > "$root/firebird.conf"
printf 'security.db = %s/security3.fdb\n{\n  RemoteAccess = false\n}\n' "$root" > "$root/databases.conf"

# A fresh SYSDBA password for each run, set in the copy through the embedded engine.
password=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')
if ! printf "create or alter user SYSDBA password '%s' using plugin Srp;\ncommit;\n" "$password" \
     | FIREBIRD="$root" isql-fb -q -user SYSDBA "$root/security3.fdb" >&2; then
  fail "SYSDBA-Passwort konnte nicht gesetzt werden"
fi

FIREBIRD="$root" "$server" -p "$port" >/dev/null 2>&1 &
pid=$!
for _ in $(seq 1 50); do
  if port_in_use "$port"; then
    echo "QEL_TEST_SERVER=127.0.0.1/$port"
    echo "QEL_TEST_SERVER_PASSWORD=$password"
    echo "QEL_TEST_SERVER_PID=$pid"
    echo "QEL_TEST_SERVER_ROOT=$root"
    exit 0
  fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill "$pid" 2>/dev/null
fail "Firebird-Server hat nicht auf Port $port geantwortet"
