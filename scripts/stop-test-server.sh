#!/usr/bin/env bash
# Stops a test server that start-test-server.sh started and removes its root folder:
#   stop-test-server.sh <pid> <root>
# The server is no child of the caller (it was started inside a command substitution), so
# nobody can wait for it: its process is polled until it has ended, since while it ends under
# its own account it still writes its lock files into the root folder. A server that has not
# ended after QEL_TEST_SERVER_STOP_SECONDS (default 10) is killed. A folder that still cannot
# be removed is reported; the script always ends with status 0, so that a test run's status is
# its tests' status.
set -u
pid=${1:?Prozessnummer fehlt}
root=${2:?Root-Ordner fehlt}
limit=$(( ${QEL_TEST_SERVER_STOP_SECONDS:-10} * 10 ))

# Ended, or left as a zombie for its new parent to collect.
ended() {
  kill -0 "$pid" 2>/dev/null || return 0
  local state
  state=$(sed -n 's/^[^)]*) \(.\).*/\1/p' "/proc/$pid/stat" 2>/dev/null) || return 0
  [ -z "$state" ] || [ "$state" = Z ]
}

wait_ended() {
  local tenths=$1
  for (( i = 0; i < tenths; ++i )); do
    ended && return 0
    sleep 0.1
  done
  ended
}

kill "$pid" 2>/dev/null
if ! wait_ended "$limit"; then
  echo "Der Test-Server ($pid) hat sich nicht beendet; er wird abgebrochen." >&2
  kill -KILL "$pid" 2>/dev/null
  wait_ended 50 || echo "Der Test-Server ($pid) läuft noch." >&2
fi
if ! rm -rf "$root" 2>/dev/null || [ -e "$root" ]; then
  echo "Der Ordner $root des Test-Servers konnte nicht entfernt werden." >&2
fi
exit 0
