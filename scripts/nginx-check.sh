#!/usr/bin/env bash
# Starts two `tavrin-popup serve` processes on the example site and nginx in
# front of them (deploy/nginx.conf) on free ports, then checks that requests
# reach both servers and that the menu page comes through nginx byte for byte
# as a server sends it. Needs a built host (build/dev) and nginx.
set -euo pipefail
cd "$(dirname "$0")/.."
host=build/dev/src/tavrin-popup
source scripts/scratch_processes.sh

# Starts a server (in this shell, so that cleanup can stop it).
start_server() {
  local name="$1"
  "$host" serve examples/site --port 0 --client-files / --trust-proxy 127.0.0.1 \
    --access-log "$work/$name.log" >"$work/$name.out" 2>"$work/$name.err" &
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
nginx_port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"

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
if [ "$failures" -ne 0 ]; then
  cat "$work/nginx/error.log" "$work"/*.err >&2 || true
  echo "nginx-check: failed" >&2
  exit 1
fi
echo "nginx-check: the menu page came through nginx intact from both servers"
