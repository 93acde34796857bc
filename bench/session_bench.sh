#!/usr/bin/env bash
# What a session costs a page under `tavrin-popup serve --threads 4`: wrk
# (-t4 -c64 -d10s --latency) on a page that uses no session, then on one that
# reads and writes one session value, with its sessions in the server's memory
# and in Redis on this machine. The session page is asked for by 64 visitors,
# each with a session of its own, in turn. Figures side by side, not a pass or fail.
#   bash bench/session_bench.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh ci >/dev/null
cmake --preset bench >/dev/null
cmake --build --preset bench --target tavrin-popup >/dev/null
host=build/bench/src/tavrin-popup
source scripts/scratch_processes.sh
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

mkdir -p "$work/site"
printf '<%%= "stateless" %%>' >"$work/site/stateless.asp"
printf '<%% Session("n") = Session("n") + 1 %%><%%= Session("n") %%>' >"$work/site/session.asp"

redis_port="$(free_port)"
redis-server --port "$redis_port" --bind 127.0.0.1 --save '' --appendonly no --loglevel warning >/dev/null &
pids+=("$!")
for _ in $(seq 100); do redis-cli -p "$redis_port" ping >/dev/null 2>&1 && break; sleep 0.05; done

# Starts a server with these extra options; sets $url.
start_serve() {
  "$host" serve "$work/site" --port 0 --threads 4 --access-log "$work/access.log" "$@" \
    >"$work/serve.out" 2>"$work/serve.err" &
  serve_pid=$!
  pids+=("$serve_pid")
  for _ in $(seq 100); do grep -q "^serving" "$work/serve.out" 2>/dev/null && break; sleep 0.05; done
  url="$(sed -n 's/^serving .* at //p' "$work/serve.out")"
}
stop_serve() { kill "$serve_pid"; wait "$serve_pid" 2>/dev/null || true; }

# A wrk script that sends each request with the next of 64 session cookies.
make_visitors() {
  {
    echo "local cookies = {"
    for _ in $(seq 64); do
      curl -s -D - -o /dev/null "${url}session.asp" | sed -n 's/^Set-Cookie: \([^;]*\).*/  "\1",/p'
    done
    echo "}"
    echo "local next = 0"
    echo 'request = function() next = next % #cookies + 1; return wrk.format(nil, nil, {Cookie = cookies[next]}) end'
  } >"$work/visitors.lua"
}

# One wrk run: "requests/s p50 p99 errors".
measure() {
  wrk -t4 -c64 -d10s --latency "$@" >"$work/wrk.txt"
  awk '
    /Requests\/sec/ { rate = $2 }
    /^ +50%/ { p50 = $2 }
    /^ +99%/ { p99 = $2 }
    /Socket errors/ { gsub(",", ""); errors += $4 + $6 + $8 + $10 }
    /Non-2xx/ { errors += $NF }
    END { printf "%s %s %s %d\n", rate, p50, p99, errors }' "$work/wrk.txt"
}

start_serve
read -r plain_rate plain_p50 plain_p99 plain_errors <<<"$(measure "${url}stateless.asp")"
make_visitors
read -r memory_rate memory_p50 memory_p99 memory_errors <<<"$(measure -s "$work/visitors.lua" "${url}session.asp")"
stop_serve
start_serve --session-store "redis://127.0.0.1:$redis_port/0"
make_visitors
read -r redis_rate redis_p50 redis_p99 redis_errors <<<"$(measure -s "$work/visitors.lua" "${url}session.asp")"
stop_serve

printf '%-40s %12s %10s %10s %8s\n' "wrk -t4 -c64 -d10s, serve --threads 4" "requests/s" "p50" "p99" "errors"
printf '%-40s %12s %10s %10s %8s\n' "page without a session" "$plain_rate" "$plain_p50" "$plain_p99" "$plain_errors"
printf '%-40s %12s %10s %10s %8s\n' "one session value, in memory" "$memory_rate" "$memory_p50" "$memory_p99" "$memory_errors"
printf '%-40s %12s %10s %10s %8s\n' "one session value, in Redis" "$redis_rate" "$redis_p50" "$redis_p99" "$redis_errors"
echo "in memory / without: $(python3 -c "print(f'{$memory_rate / $plain_rate:.2f}')")," \
  "in Redis / without: $(python3 -c "print(f'{$redis_rate / $plain_rate:.2f}')")"
