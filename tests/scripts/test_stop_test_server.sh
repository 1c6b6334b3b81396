#!/usr/bin/env bash
# The test command's end against servers that are slow to end: stop-test-server.sh waits for a
# server that still writes into its folder while it ends, kills one that does not end, reports
# a folder it cannot remove, and always ends with status 0.
set -u
stop=${1:?stop-test-server.sh fehlt}
work=$(mktemp -d "${TMPDIR:-/tmp}/qel-stop-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FEHLER: $1" >&2; failures=$((failures + 1)); }

# Starts a stand-in server outside this shell's children (as the real one is), which on TERM
# keeps writing lock files into <root>/lock for <seconds> (or ignores TERM when "ignore"),
# and prints its process number.
start_fake() {
  local root=$1 mode=$2
  mkdir -p "$root/lock"
  ( bash -c '
      root=$1 mode=$2
      ending=0
      if [ "$mode" = ignore ]; then trap "" TERM; else trap "ending=1" TERM; fi
      while [ "$ending" = 0 ]; do sleep 0.05; done
      end=$(( $(date +%s%N) + mode * 1000000000 ))
      n=0
      while [ "$(date +%s%N)" -lt "$end" ]; do
        n=$((n + 1)); : > "$root/lock/fb_lock_$n"; sleep 0.02
      done' fake-server "$root" "$mode" >/dev/null 2>&1 &
    echo $! )
}

gone() { ! kill -0 "$1" 2>/dev/null || grep -q '^[0-9]* ([^)]*) Z' "/proc/$1/stat" 2>/dev/null; }

# A server that writes into its folder for two seconds after TERM.
root="$work/slow"
pid=$(start_fake "$root" 2)
sleep 0.2
"$stop" "$pid" "$root" 2>"$work/slow.err"
status=$?
[ "$status" = 0 ] || fail "langsamer Server: Status $status"
[ ! -e "$root" ] || fail "langsamer Server: Ordner $root besteht noch"
gone "$pid" || fail "langsamer Server: Prozess $pid läuft noch"
[ ! -s "$work/slow.err" ] || fail "langsamer Server: unerwartete Meldung $(cat "$work/slow.err")"

# A server that ignores TERM is killed after the bound.
root="$work/deaf"
pid=$(start_fake "$root" ignore)
sleep 0.2
started=$(date +%s)
QEL_TEST_SERVER_STOP_SECONDS=1 "$stop" "$pid" "$root" 2>"$work/deaf.err"
status=$?
[ "$status" = 0 ] || fail "tauber Server: Status $status"
[ $(( $(date +%s) - started )) -le 8 ] || fail "tauber Server: zu lange gewartet"
gone "$pid" || { fail "tauber Server: Prozess $pid läuft noch"; kill -KILL "$pid" 2>/dev/null; }
[ ! -e "$root" ] || fail "tauber Server: Ordner $root besteht noch"
grep -q "nicht beendet" "$work/deaf.err" || fail "tauber Server: keine Meldung"

# A folder that cannot be removed (the kernel's own files) is reported, the status stays 0.
pid=$(start_fake "$work/other" 0)
"$stop" "$pid" /proc/1/fdinfo 2>"$work/fixed.err"
status=$?
[ "$status" = 0 ] || fail "fester Ordner: Status $status"
grep -q "nicht entfernt" "$work/fixed.err" || fail "fester Ordner: keine Meldung"

# The test command's trap keeps the tests' status whatever the stop meets.
for tests_status in 0 8; do
  bash -c 'set -euo pipefail
    trap "status=\$?; \"$1\" 999999999 /proc/1/fdinfo 2>/dev/null; exit \$status" EXIT
    exit "$2"' trap-check "$stop" "$tests_status"
  status=$?
  [ "$status" = "$tests_status" ] || fail "Trap: Status $status statt $tests_status"
done

[ "$failures" = 0 ] && echo "stop-test-server.sh: alle Fälle bestanden"
exit $((failures > 0))
