#!/usr/bin/env bash
# The HTTP server against nginx on this machine: wrk (-t4 -c64 -d10s --latency)
# on the example site's page served by `tavrin-popup serve --threads 4`, and on
# the same page rendered once to a static file served by nginx with 4 workers.
# Prints requests/s, p50/p99 latency and errors for both, and the server's
# resident memory before and after 10^6 requests. Figures, not a pass or fail.
#   bash bench/serve_bench.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh ci >/dev/null
cmake --preset bench >/dev/null
cmake --build --preset bench --target tavrin-popup TavrinPopUp >/dev/null
host=build/bench/src/tavrin-popup
source scripts/scratch_processes.sh
chmod 755 "$work"  # nginx workers may run as another user
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
rss_kib() { awk '/^VmRSS/ { print $2 }' "/proc/$1/status"; }

# The server; its access log goes to a file, as on a real host.
"$host" serve examples/site --port 0 --threads 4 --client-files / --access-log "$work/access.log" \
  >"$work/serve.out" 2>"$work/serve.err" &
serve_pid=$!
pids+=("$serve_pid")
for _ in $(seq 100); do grep -q "^serving" "$work/serve.out" 2>/dev/null && break; sleep 0.05; done
serve_url="$(sed -n 's/^serving .* at //p' "$work/serve.out")"

# nginx on the same page as a static file.
mkdir -p "$work/nginx/site"
curl -sf "$serve_url" >"$work/nginx/site/index.html"
nginx_port="$(free_port)"
cat >"$work/nginx/nginx.conf" <<CONF
worker_processes 4;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log warn;
events { worker_connections 1024; }
http {
  access_log $work/nginx/access.log;
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  server {
    listen 127.0.0.1:$nginx_port;
    root $work/nginx/site;
    types { text/html html; }
  }
}
CONF
nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" -g 'daemon off;' &
pids+=("$!")
for _ in $(seq 100); do curl -s -o /dev/null "http://127.0.0.1:$nginx_port/" && break; sleep 0.05; done

# One wrk run: "requests/s p50 p99 errors requests".
measure() {
  wrk -t4 -c64 -d10s --latency "$1" >"$work/wrk.txt"
  awk '
    /Requests\/sec/ { rate = $2 }
    /^ +50%/ { p50 = $2 }
    /^ +99%/ { p99 = $2 }
    /requests in/ { total = $1 }
    /Socket errors/ { gsub(",", ""); errors += $4 + $6 + $8 + $10 }
    /Non-2xx/ { errors += $NF }
    END { printf "%s %s %s %d %d\n", rate, p50, p99, errors, total }' "$work/wrk.txt"
}

curl -sf -o /dev/null "$serve_url"
rss_before="$(rss_kib "$serve_pid")"
read -r serve_rate serve_p50 serve_p99 serve_errors served <<<"$(measure "$serve_url")"
read -r nginx_rate nginx_p50 nginx_p99 nginx_errors _ <<<"$(measure "http://127.0.0.1:$nginx_port/")"
# More runs on the server until it has answered 10^6 requests.
while [ "$served" -lt 1000000 ]; do
  read -r _ _ _ more_errors more <<<"$(measure "$serve_url")"
  served=$((served + more))
  serve_errors=$((serve_errors + more_errors))
done
rss_after="$(rss_kib "$serve_pid")"

printf '%-36s %12s %10s %10s %8s\n' "wrk -t4 -c64 -d10s --latency" "requests/s" "p50" "p99" "errors"
printf '%-36s %12s %10s %10s %8s\n' "tavrin-popup serve --threads 4" "$serve_rate" "$serve_p50" "$serve_p99" "$serve_errors"
printf '%-36s %12s %10s %10s %8s\n' "nginx, 4 workers, static file" "$nginx_rate" "$nginx_p50" "$nginx_p99" "$nginx_errors"
echo "serve / nginx: $(python3 -c "print(f'{$serve_rate / $nginx_rate:.2f}')")"
echo "serve RSS: $((rss_before / 1024)) MiB before, $((rss_after / 1024)) MiB after $served requests" \
  "(growth $(((rss_after - rss_before) / 1024)) MiB)"
