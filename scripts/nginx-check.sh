#!/usr/bin/env bash
# Starts two `tavrin-popup serve` processes on the example site and nginx in
# front of them (deploy/nginx.conf) on free ports, then checks that requests
# reach both servers and that the menu page comes through nginx byte for byte
# as a server sends it. The servers share their sessions through a Redis of
# the script's own: a login on one is seen on the other, and a Redis stopped
# gives 503 with the reason in the log, then service again once it is back.
# Needs a built host (build/dev), nginx and redis-server.
set -euo pipefail
cd "$(dirname "$0")/.."
host=build/dev/src/tavrin-popup
source scripts/scratch_processes.sh
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# The example site, with two pages that keep a login in the session.
cp -r examples/site "$work/site"
printf '<%% Session("user") = Request("user") %%>in' >"$work/site/login.asp"
printf '<%%= Session("user") %%>' >"$work/site/whoami.asp"
redis_port="$(free_port)"
start_redis() {
  redis-server --port "$redis_port" --bind 127.0.0.1 --save '' --appendonly no --loglevel warning >/dev/null &
  redis_pid=$!
  pids+=("$redis_pid")
  for _ in $(seq 100); do redis-cli -p "$redis_port" ping >/dev/null 2>&1 && break; sleep 0.05; done
}
start_redis

# Starts a server (in this shell, so that cleanup can stop it).
start_server() {
  local name="$1"
  "$host" serve "$work/site" --port 0 --client-files / --trust-proxy 127.0.0.1 \
    --session-store "redis://127.0.0.1:$redis_port/0" --access-log "$work/$name.log" >"$work/$name.out" 2>"$work/$name.err" &
  pids+=("$!")
}
# A server's port, from the URL on its first line.
port_of() {
  for _ in $(seq 100); do
    grep -q "^serving" "$work/$1.out" 2>/dev/null && break
    sleep 0.05
  done
  sed -n 's|.*:\([0-9]*\)/$|\1|p' "$work/$1.out"
}
start_server a
start_server b
port_a="$(port_of a)"
port_b="$(port_of b)"
nginx_port="$(free_port)"

mkdir -p "$work/nginx"
sed -e "s|@PREFIX@|$work/nginx|g" -e "s|@SERVE_PORT_A@|$port_a|g" -e "s|@SERVE_PORT_B@|$port_b|g" \
  -e "s|@NGINX_PORT@|$nginx_port|g" deploy/nginx.conf >"$work/nginx/nginx.conf"
nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" -g 'daemon off;' 2>"$work/nginx/stderr" &
pids+=("$!")
for _ in $(seq 100); do
  curl -s -o /dev/null "http://127.0.0.1:$nginx_port/" && break
  sleep 0.05
done

curl -sf "http://127.0.0.1:$port_a/" >"$work/direct.html"
failures=0
for i in $(seq 40); do
  curl -sf "http://127.0.0.1:$nginx_port/" >"$work/proxied.html"
  cmp -s "$work/direct.html" "$work/proxied.html" || { echo "nginx-check: request $i differs from the server's page"; failures=$((failures + 1)); }
done
grep -q "TavrinPopup_toc" "$work/direct.html" || { echo "nginx-check: the page holds no menu"; failures=$((failures + 1)); }
# Each server logs the requests it answered; nginx must have sent some to both.
for name in a b; do
  count="$(grep -c '"GET / HTTP/1.1" 200' "$work/$name.log" || true)"
  echo "nginx-check: server $name answered $count requests"
  [ "$count" -gt 0 ] || failures=$((failures + 1))
done

# A login on server a, seen on server b and through nginx.
cookie="$(curl -s -D - -o /dev/null "http://127.0.0.1:$port_a/login.asp?user=ann" | sed -n 's/^Set-Cookie: \([^;]*\).*/\1/p')"
[ "$(curl -s -H "Cookie: $cookie" "http://127.0.0.1:$port_b/whoami.asp")" = ann ] ||
  { echo "nginx-check: server b does not see the login made on server a"; failures=$((failures + 1)); }
for i in $(seq 10); do
  [ "$(curl -s -H "Cookie: $cookie" "http://127.0.0.1:$nginx_port/whoami.asp")" = ann ] ||
    { echo "nginx-check: request $i through nginx lost the session"; failures=$((failures + 1)); }
done
# Redis stopped: 503 and the reason in a server's error log; started again: pages again.
kill "$redis_pid"
wait "$redis_pid" 2>/dev/null || true
status="$(curl -s -o /dev/null -w '%{http_code}' -H "Cookie: $cookie" "http://127.0.0.1:$port_a/whoami.asp")"
[ "$status" = 503 ] || { echo "nginx-check: with Redis stopped a session page answered $status, not 503"; failures=$((failures + 1)); }
grep -q "sessions cannot be kept: redis://127.0.0.1:$redis_port/0" "$work/a.err" ||
  { echo "nginx-check: server a logged no reason for its 503"; failures=$((failures + 1)); }
start_redis
status="$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$port_a/login.asp?user=bob")"
[ "$status" = 200 ] || { echo "nginx-check: with Redis back a session page answered $status"; failures=$((failures + 1)); }
echo "nginx-check: the servers shared a session through Redis, answered 503 without it and recovered"

if [ "$failures" -ne 0 ]; then
  cat "$work/nginx/error.log" "$work"/*.err >&2 || true
  echo "nginx-check: failed" >&2
  exit 1
fi
echo "nginx-check: the menu page came through nginx intact from both servers"
