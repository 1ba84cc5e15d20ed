#!/usr/bin/env bash
# Starts a Firebird server on loopback the way scripts/test does (a fresh
# random SYSDBA password for this run only, a work directory the server may
# write), runs the given command with GEOLIRA_TEST_SERVER,
# GEOLIRA_TEST_PASSWORD and GEOLIRA_TEST_SERVER_DIR set, and stops the server
# whatever the outcome. Run as root.
#
#   bench/server/with-server.sh build/bin/bench_server [PLOTS [ROUNDS [CLIENTS...]]]
set -euo pipefail

if pgrep -x firebird >/dev/null; then
    echo "A Firebird server is already running; stop it first (or point GEOLIRA_TEST_* at it)." >&2
    exit 1
fi
SERVER_PID=""
SERVER_DIR=""
stop_server() {
    if [ -n "$SERVER_PID" ] && kill -0 "$SERVER_PID" 2>/dev/null; then
        kill -TERM "$SERVER_PID" 2>/dev/null || true
        for _ in $(seq 1 50); do kill -0 "$SERVER_PID" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$SERVER_PID" 2>/dev/null || true
    fi
    [ -n "$SERVER_DIR" ] && rm -rf "$SERVER_DIR"
}
trap stop_server EXIT

install -d -o firebird -g firebird -m 0770 /tmp/firebird /run/firebird3.0
SERVER_DIR="$(mktemp -d /tmp/geolira-fbsrv.XXXXXX)"
chown firebird:firebird "$SERVER_DIR"
chmod 0770 "$SERVER_DIR"
password="$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 16)"
secdb=/var/lib/firebird/3.0/system/security3.fdb
printf "create or alter user SYSDBA password '%s';\ncommit;\n" "$password" |
    setpriv --reuid=firebird --regid=firebird --init-groups isql-fb -q -user SYSDBA "$secdb" >/dev/null
setpriv --reuid=firebird --regid=firebird --init-groups /usr/sbin/firebird >"$SERVER_DIR/server.log" 2>&1 &
SERVER_PID=$!
for _ in $(seq 1 100); do
    if (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; then break; fi
    sleep 0.1
done
export GEOLIRA_TEST_SERVER="127.0.0.1/3050"
export GEOLIRA_TEST_PASSWORD="$password"
export GEOLIRA_TEST_SERVER_DIR="$SERVER_DIR"
"$@"
