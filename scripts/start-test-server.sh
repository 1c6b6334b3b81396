#!/usr/bin/env bash
# Starts a Firebird server on 127.0.0.1 for the server-mode tests and prints the lines
#   QEL_TEST_SERVER=127.0.0.1/<port>
#   QEL_TEST_SERVER_PASSWORD=<password>
#   QEL_TEST_SERVER_PID=<pid>
# Prints nothing and exits 1 when no server can be started (the tests then skip, saying so).
set -uo pipefail

server=/usr/sbin/firebird
security_db=/var/lib/firebird/3.0/system/security3.fdb
[ -x "$server" ] || { echo "Firebird-Server $server fehlt" >&2; exit 1; }
[ -w "$security_db" ] || { echo "Keine Schreibrechte auf $security_db" >&2; exit 1; }

port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
port=""
for p in $(seq 3051 3099); do
  if ! port_in_use "$p"; then port=$p; break; fi
done
[ -n "$port" ] || { echo "Kein freier Port für den Test-Server" >&2; exit 1; }

# A fresh SYSDBA password for each run, set through the embedded security database.
password=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')
if ! printf "create or alter user SYSDBA password '%s' using plugin Srp;\ncommit;\n" "$password" \
     | isql-fb -q -user SYSDBA "$security_db" >&2; then
  echo "SYSDBA-Passwort konnte nicht gesetzt werden" >&2; exit 1
fi

"$server" -p "$port" >/dev/null 2>&1 &
pid=$!
for _ in $(seq 1 50); do
  if port_in_use "$port"; then
    echo "QEL_TEST_SERVER=127.0.0.1/$port"
    echo "QEL_TEST_SERVER_PASSWORD=$password"
    echo "QEL_TEST_SERVER_PID=$pid"
    exit 0
  fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill "$pid" 2>/dev/null
echo "Firebird-Server hat nicht auf Port $port geantwortet" >&2
exit 1
