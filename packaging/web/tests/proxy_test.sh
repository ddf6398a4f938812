#!/usr/bin/env bash
# Two veskoweb processes behind nginx, all on loopback, with the nginx configuration that
# the package ships: both servers answer through the proxy, and the proxy goes on
# serving when one of them stops.
#   proxy_test.sh VESKOWEB DATA_DIRECTORY NGINX_CONF
set -euo pipefail
veskoweb=$1 data=$2 shipped=$3
work=$(mktemp -d)
chmod 755 "$work"  # nginx's workers run as another user and buffer into it
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ -f "$work/nginx.pid" ] && kill "$(cat "$work/nginx.pid")" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -f "$work/error.log" ] && cat "$work/error.log"; exit 1; }

# Starts a server on a free port (its process in pids); wait_port N prints the port of
# server N once it listens.
start_server() {
  "$veskoweb" "$data" --listen 127.0.0.1:0 --workers 2 >"$work/server$1.log" 2>&1 &
  pids+=($!)
}
wait_port() {
  local log=$work/server$1.log pid=${pids[$1]}
  for _ in $(seq 1 600); do
    port=$(sed -n 's|^veskoweb listening on http://127.0.0.1:\([0-9]*\)/$|\1|p' "$log")
    [ -n "$port" ] && { echo "$port"; return; }
    kill -0 "$pid" 2>/dev/null || { cat "$log" >&2; return 1; }
    sleep 0.1
  done
  return 1
}
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

start_server 0
start_server 1
port1=$(wait_port 0) || fail "the first server did not start"
port2=$(wait_port 1) || fail "the second server did not start"
proxy=$(free_port)

# The shipped configuration, pointed at the two servers and a free port, with its files
# in the scratch directory and the upstream of each request logged.
sed -e "s/server 127.0.0.1:8081;/server 127.0.0.1:$port1;/" \
    -e "s/server 127.0.0.1:8082;/server 127.0.0.1:$port2;/" \
    -e "s/listen 80;/listen 127.0.0.1:$proxy;/" \
    -e "s|^http {|http {\n    log_format upstream '\$upstream_addr \$status';\n    access_log $work/access.log upstream;\n    client_body_temp_path $work/body;\n    proxy_temp_path $work/proxy;\n    fastcgi_temp_path $work/fastcgi;\n    uwsgi_temp_path $work/uwsgi;\n    scgi_temp_path $work/scgi;|" \
    "$shipped" >"$work/nginx.conf"
grep -q "127.0.0.1:$port1" "$work/nginx.conf" && grep -q "127.0.0.1:$port2" "$work/nginx.conf" \
  || fail "the shipped configuration no longer names its two servers as expected"
nginx -p "$work" -c "$work/nginx.conf" -g "pid $work/nginx.pid; error_log $work/error.log;" \
  || fail "nginx did not start"
for _ in $(seq 1 100); do [ -s "$work/nginx.pid" ] && break; sleep 0.1; done

# Requests through the proxy: each must succeed, and both servers must have answered.
for i in $(seq 1 20); do
  code=$(curl -s -o "$work/answer" -w '%{http_code}' "http://127.0.0.1:$proxy/api/class/1")
  [ "$code" = 200 ] || fail "request $i through the proxy answered $code"
  grep -q '"notation"' "$work/answer" || fail "request $i did not give a class: $(head -c 200 "$work/answer")"
done
curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$proxy/" | grep -q 200 || fail "the tree page through the proxy"
# nginx writes a request's log line as the request ends: wait for all 21.
for _ in $(seq 1 100); do [ "$(wc -l <"$work/access.log")" -ge 21 ] && break; sleep 0.1; done
for port in "$port1" "$port2"; do
  grep -q "^127.0.0.1:$port 200" "$work/access.log" || fail "the server on $port answered nothing through the proxy"
done

# One server stops: the proxy goes on with the other.
kill "${pids[0]}"; wait "${pids[0]}" 2>/dev/null || true
for i in $(seq 1 6); do
  code=$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$proxy/api/class/1")
  [ "$code" = 200 ] || fail "with one server stopped, request $i answered $code"
done
echo "both servers answered through nginx; one stopped, the other went on"
