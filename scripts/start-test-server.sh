#!/usr/bin/env bash
# Starts a Firebird server on 127.0.0.1 for the server-mode tests and prints the lines
#   QEL_TEST_SERVER=127.0.0.1/<port>
#   QEL_TEST_SERVER_PASSWORD=<password>
#   QEL_TEST_SERVER_PID=<pid>
#   QEL_TEST_SERVER_ROOT=<folder>   (remove it after stopping the server)
#   QEL_TEST_SERVER_ACCOUNT=<user>  (only when the server runs under an account of its own)
# Prints nothing and exits 1 when no server can be started (the tests then skip, saying so).
#
# The server runs from a root folder of its own with a copy of the installed security
# database, so that its fresh SYSDBA password leaves the machine's own Firebird alone and
# several test servers (and the machine's server) can run side by side.
#
# Run as root, the server runs as installations run it: under the account Debian's server
# package creates (firebird), which reaches the tests' files only through their group, as it
# reaches a data folder. The root folder is handed to that account.
#
# "start-test-server.sh --again <root> <port>" starts the server of an earlier run once more on
# its root folder and port (a test that stopped a server of its own) and prints the lines above
# but the password.
set -uo pipefail

server=/usr/sbin/firebird
install_root=/usr/lib/x86_64-linux-gnu/firebird/3.0
security_db=/var/lib/firebird/3.0/system/security3.fdb
[ -x "$server" ] || { echo "Firebird-Server $server fehlt" >&2; exit 1; }
[ -d "$install_root" ] || { echo "Firebird-Installation $install_root fehlt" >&2; exit 1; }
[ -r "$security_db" ] || { echo "Keine Leserechte auf $security_db" >&2; exit 1; }

port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

account=""
if [ "$(id -u)" = 0 ] && getent passwd firebird >/dev/null && command -v setpriv >/dev/null; then
  account=firebird
fi

# Starts the server on $root and $port and prints the lines; fails when it does not answer.
start_server() {
  if [ -n "$account" ]; then
    # Its lock and monitoring files lie in the root folder: the folder the tests' embedded
    # engines share belongs to root's processes, whose files there this account may not open.
    # setpriv runs the server in its own place, so that the process number printed is the server's.
    FIREBIRD="$root" FIREBIRD_LOCK="$root/lock" setpriv --reuid="$account" --regid="$(id -g "$account")" \
      --init-groups "$server" -p "$port" >/dev/null 2>&1 &
  else
    FIREBIRD="$root" "$server" -p "$port" >/dev/null 2>&1 &
  fi
  pid=$!
  for _ in $(seq 1 50); do
    if port_in_use "$port"; then
      echo "QEL_TEST_SERVER=127.0.0.1/$port"
      [ -z "${password:-}" ] || echo "QEL_TEST_SERVER_PASSWORD=$password"
      echo "QEL_TEST_SERVER_PID=$pid"
      echo "QEL_TEST_SERVER_ROOT=$root"
      [ -z "$account" ] || echo "QEL_TEST_SERVER_ACCOUNT=$account"
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$pid" 2>/dev/null
  return 1
}

if [ "${1:-}" = --again ]; then
  root=${2:?Root-Ordner fehlt}
  port=${3:?Port fehlt}
  [ -f "$root/security3.fdb" ] || { echo "$root ist kein Root-Ordner eines Test-Servers" >&2; exit 1; }
  ! port_in_use "$port" || { echo "Port $port ist belegt" >&2; exit 1; }
  start_server || { echo "Firebird-Server hat nicht auf Port $port geantwortet" >&2; exit 1; }
  exit 0
fi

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

if [ -n "$account" ]; then
  mkdir "$root/lock" && chown -R "$account:" "$root" || fail "Root-Ordner des Test-Servers kann nicht übergeben werden"
fi
start_server || fail "Firebird-Server hat nicht auf Port $port geantwortet"
