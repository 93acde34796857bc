#!/usr/bin/env bash
# The HTTP server beside the stacks a site would use instead, on this machine,
# in one run: the example site's default.asp and products.asp?lang=fr through
#   - `tavrin-popup serve` (the bench build) with its answer cache off and on,
#     when its --help lists --answer-cache (otherwise the one mode it has),
#   - nginx serving serve's bytes as static files (the anchor of the ratios),
#   - PHP-FPM behind nginx with opcache, bench/peers/php writing the same bytes
#     from the same menu files with DOMDocument,
#   - Node's http module, one process per worker (cluster), bench/peers/node
#     writing them with fast-xml-parser,
# at 1, 4 and 8 threads: serve --threads N --workers N, nginx and PHP-FPM with
# N workers each, N Node processes. Before measuring, every body is compared
# byte for byte with serve's. Each cell is the median of RUNS runs of
# `wrk -t4 -c64 --latency`, alternated between the servers, with h2load as a
# cross-check. CPU microseconds per request are the utime + stime of all the
# server's processes (nginx and PHP-FPM for the PHP stack) over the runs,
# divided by the requests answered. Then serve's resident memory with 1,000
# idle keep-alive connections, and over MEMORY_REQUESTS requests. Figures, not
# a pass or fail; the machine's load average is printed with them.
#   bash bench/serve_bench.sh [> results.md]     (bench/plot_serve.py draws the table)
# Settings: DURATION (seconds a run, 5), RUNS (3), THREADS ("1 4 8"), MEMORY_REQUESTS (1000000).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
duration="${DURATION:-5}"
runs="${RUNS:-3}"
thread_counts="${THREADS:-1 4 8}"
memory_requests="${MEMORY_REQUESTS:-1000000}"
site="$root/examples/site"
pages=("default.asp" "products.asp?lang=fr")

bash scripts/setup.sh bench >&2
cmake --preset bench >/dev/null
cmake --build --preset bench --target tavrin-popup TavrinPopUp >/dev/null
host="$root/build/bench/src/tavrin-popup"
# shellcheck source=scripts/scratch_processes.sh
source scripts/scratch_processes.sh
chmod 755 "$work"  # nginx workers may run as another user
ticks_per_second="$(getconf CLK_TCK)"
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
load() { cut -d' ' -f1-3 /proc/loadavg; }
say() { echo "$*" >&2; }

if "$host" serve --help | grep -q -- '--answer-cache'; then
  serve_modes=(off on)
else
  serve_modes=(only)
  say "serve_bench: this serve has no --answer-cache; serve is measured in its one mode"
fi

# A process and all its descendants.
process_tree() {
  local pid child
  for pid in "$@"; do
    [ -d "/proc/$pid" ] || continue
    echo "$pid"
    # shellcheck disable=SC2013 # the files hold process ids separated by blanks
    for child in $(cat /proc/"$pid"/task/*/children 2>/dev/null); do process_tree "$child"; done
  done
}
# utime + stime of the processes' trees, in clock ticks (all threads of each).
cpu_ticks() {
  local pid total=0 fields stat
  for pid in $(process_tree "$@"); do
    fields="$(sed 's/^.*) //' "/proc/$pid/stat" 2>/dev/null)" || continue
    read -r -a stat <<<"$fields"
    total=$((total + stat[11] + stat[12]))  # utime and stime: fields 14 and 15, counted after the name
  done
  echo "$total"
}
rss_kib() {
  local pid total=0 rss
  for pid in $(process_tree "$@"); do
    rss="$(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status" 2>/dev/null)" || continue
    total=$((total + ${rss:-0}))
  done
  echo "$total"
}
wait_for() {
  local _
  for _ in $(seq 200); do curl -s -o /dev/null "$1" && return 0; sleep 0.05; done
  say "serve_bench: nothing answers at $1"
  exit 1
}

# The servers of one thread count. Each sets base[NAME] (the URL before the
# page) and roots[NAME] (the processes whose trees its CPU time is read from).
declare -A base roots
servers=()

start_serve() {  # MODE THREADS
  local mode="$1" threads="$2" out="$work/serve-$1-$2.out" option=() name="serve-$1"
  [ "$mode" != only ] || name=serve
  [ "$mode" = only ] || option=(--answer-cache "$mode")
  "$host" serve "$site" --port 0 --threads "$threads" --workers "$threads" --client-files / \
    --access-log "$work/serve-$mode.log" "${option[@]}" >"$out" 2>"$work/serve-$mode.err" &
  pids+=("$!")
  roots[$name]="$!"
  local _
  for _ in $(seq 200); do grep -q "^serving" "$out" 2>/dev/null && break; sleep 0.05; done
  base[$name]="$(sed -n 's/^serving .* at //p' "$out")"
  [ -n "${base[$name]}" ] || { say "serve_bench: serve did not start: $(cat "$work/serve-$mode.err")"; exit 1; }
  servers+=("$name")
}

nginx_conf() {  # NAME WORKERS PORT HTTP-BLOCK-EXTRA SERVER-BLOCK-BODY
  local dir="$work/$1"
  mkdir -p "$dir"
  cat >"$dir/nginx.conf" <<CONF
worker_processes $2;
pid $dir/nginx.pid;
error_log $dir/error.log warn;
events { worker_connections 2048; }
http {
  access_log $dir/access.log;
  keepalive_requests 100000000;
  client_body_temp_path $dir/body;
  proxy_temp_path $dir/proxy;
  fastcgi_temp_path $dir/fastcgi;
  uwsgi_temp_path $dir/uwsgi;
  scgi_temp_path $dir/scgi;
  $4
  server {
    listen 127.0.0.1:$3;
    $5
  }
}
CONF
  nginx -p "$dir" -c "$dir/nginx.conf" -g 'daemon off;' &
  pids+=("$!")
  echo "$!" >"$dir/root"
}

start_nginx() {  # THREADS
  local port
  port="$(free_port)"
  nginx_conf nginx "$1" "$port" "" "root $work/static; default_type text/html; types { }"
  roots[nginx]="$(cat "$work/nginx/root")"
  base[nginx]="http://127.0.0.1:$port/"
  servers+=(nginx)
}

start_php() {  # THREADS
  local dir="$work/php" port
  mkdir -p "$dir"
  cat >"$dir/fpm.conf" <<CONF
[global]
pid = $dir/fpm.pid
error_log = $dir/fpm.log
daemonize = no
[bench]
user = root
listen = $dir/fpm.sock
listen.mode = 0666
pm = static
pm.max_children = $1
pm.max_requests = 0
CONF
  php-fpm8.2 -R -F -y "$dir/fpm.conf" -d opcache.enable=1 -d opcache.validate_timestamps=0 &
  pids+=("$!")
  local fpm="$!"
  port="$(free_port)"
  # A connection to PHP-FPM per request, as nginx makes by default: a kept one would hold a PHP process
  # while it idles, and the other requests would wait for it.
  nginx_conf php-nginx "$1" "$port" "" "
    location ~ ^/(default|products)\\.asp\$ {
      fastcgi_pass unix:$dir/fpm.sock;
      fastcgi_param SCRIPT_FILENAME $root/bench/peers/php/\$1.php;
      fastcgi_param QUERY_STRING \$query_string;
      fastcgi_param REQUEST_METHOD \$request_method;
      fastcgi_param REQUEST_URI \$request_uri;
      fastcgi_param SERVER_PROTOCOL \$server_protocol;
      fastcgi_param HTTP_HOST \$host;
      fastcgi_param TAVRIN_SITE $site;
    }"
  roots[php]="$(cat "$work/php-nginx/root") $fpm"
  base[php]="http://127.0.0.1:$port/"
  servers+=(php)
}

start_node() {  # THREADS
  local port
  port="$(free_port)"
  node bench/peers/node/server.js "$site" "$port" "$1" 2>"$work/node.err" &
  pids+=("$!")
  roots[node]="$!"
  base[node]="http://127.0.0.1:$port/"
  servers+=(node)
}

stop_servers() {
  local name pid
  for name in "${servers[@]}"; do
    for pid in ${roots[$name]}; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  done
  servers=()
}

# The bodies the peers must write: serve's own, checked against `run` once.
mkdir -p "$work/static"
start_serve "${serve_modes[0]}" 1
wait_for "${base[${servers[0]}]}default.asp"
for page in "${pages[@]}"; do
  curl -sf "${base[${servers[0]}]}$page" >"$work/static/${page%%\?*}"
done
stop_servers
(cd "$site" && "$host" run default.asp) | cmp -s - "$work/static/default.asp" ||
  say "serve_bench: note: serve's default.asp differs from \`run\`'s"

verify() {  # NAME: every page's body byte for byte that of serve
  local name="$1" page
  for page in "${pages[@]}"; do
    if ! curl -sf "${base[$name]}$page" >"$work/body"; then
      say "serve_bench: FAILED: $name does not answer ${base[$name]}$page"
      exit 1
    fi
    if ! cmp -s "$work/body" "$work/static/${page%%\?*}"; then
      say "serve_bench: FAILED: $name's body for $page is not serve's: $(cmp "$work/body" "$work/static/${page%%\?*}" 2>&1 | head -1)"
      say "serve's lines (<) and $name's (>):"
      diff <(fold -w 100 "$work/static/${page%%\?*}") <(fold -w 100 "$work/body") | head -10 >&2
      exit 1
    fi
  done
}

# One wrk run: "requests/s p99-ms errors requests".
run_wrk() {
  wrk -t4 -c64 -d"${1}s" --latency "$2" >"$work/wrk.txt"
  awk '
    function ms(text) {
      if (text ~ /us$/) return text / 1000
      if (text ~ /ms$/) return text + 0
      if (text ~ /s$/) return text * 1000
      return text + 0
    }
    /Requests\/sec/ { rate = $2 }
    /^ +99%/ { p99 = ms($2) }
    /requests in/ { total = $1 }
    /Socket errors/ { gsub(",", ""); errors += $4 + $6 + $8 + $10 }
    /Non-2xx/ { errors += $NF }
    END { printf "%s %.2f %d %d\n", rate, p99, errors, total }' "$work/wrk.txt"
}
run_h2load() {
  if ! command -v h2load >/dev/null; then echo "-"; return; fi
  h2load --h1 -t4 -c64 -D "$duration" "$1" 2>/dev/null |
    awk '/^finished in/ { gsub(",", ""); printf "%.0f\n", $4 }' || echo "-"
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

header="| page | threads | server | requests/s | x nginx | p99 ms | errors | CPU us/request | h2load requests/s | memory MiB |"
echo "Load average at the start: $(load) ($(nproc) cores); wrk -t4 -c64 -d${duration}s --latency, median of $runs alternated runs"
echo
echo "$header"
echo "|---|---|---|---|---|---|---|---|---|---|"

for threads in $thread_counts; do
  for mode in "${serve_modes[@]}"; do start_serve "$mode" "$threads"; done
  start_nginx "$threads"
  start_php "$threads"
  start_node "$threads"
  for name in "${servers[@]}"; do wait_for "${base[$name]}default.asp"; verify "$name"; done
  say "serve_bench: $threads threads, load $(load)"
  for page in "${pages[@]}"; do
    declare -A rates=() p99s=() errors=() requests=() ticks=()
    for name in "${servers[@]}"; do
      run_wrk 1 "${base[$name]}$page" >/dev/null  # warm-up
      rates[$name]=""; p99s[$name]=""; errors[$name]=0; requests[$name]=0; ticks[$name]=0
    done
    for _ in $(seq "$runs"); do
      for name in "${servers[@]}"; do
        # shellcheck disable=SC2086 # roots lists one or two process ids
        before="$(cpu_ticks ${roots[$name]})"
        read -r rate p99 errs total <<<"$(run_wrk "$duration" "${base[$name]}$page")"
        # shellcheck disable=SC2086
        after="$(cpu_ticks ${roots[$name]})"
        rates[$name]+=" $rate"; p99s[$name]+=" $p99"
        errors[$name]=$((errors[$name] + errs)); requests[$name]=$((requests[$name] + total))
        ticks[$name]=$((ticks[$name] + after - before))
      done
    done
    # shellcheck disable=SC2086 # the runs' figures, a word each
    nginx_rate="$(median ${rates[nginx]})"
    for name in "${servers[@]}"; do
      # shellcheck disable=SC2086
      rate="$(median ${rates[$name]})"
      cross="$(run_h2load "${base[$name]}$page")"
      # shellcheck disable=SC2086
      memory="$(rss_kib ${roots[$name]})"
      # shellcheck disable=SC2086
      python3 - "$page" "$threads" "$name" "$rate" "$nginx_rate" "$(median ${p99s[$name]})" "${errors[$name]}" \
        "${ticks[$name]}" "$ticks_per_second" "${requests[$name]}" "$cross" "$memory" <<'PY'
import sys
page, threads, name, rate, anchor, p99, errors, ticks, hz, requests, cross, memory = sys.argv[1:]
cpu = float(ticks) / float(hz) * 1e6 / max(int(requests), 1)
print(f"| {page} | {threads} | {name} | {float(rate):,.0f} | {float(rate) / float(anchor):.2f} | {float(p99):.2f} "
      f"| {errors} | {cpu:.1f} | {cross if cross == '-' else f'{float(cross):,.0f}'} | {int(memory) / 1024:.1f} |")
PY
    done
  done
  stop_servers
done
echo
echo "Load average at the end of the table: $(load). memory: the resident memory of all the server's processes after its runs."

# serve's memory: with 1,000 idle keep-alive connections, then over many requests.
for mode in "${serve_modes[@]}"; do
  start_serve "$mode" 4
  name="${servers[0]}"
  url="${base[$name]}"
  wait_for "${url}default.asp"
  run_wrk 2 "${url}default.asp" >/dev/null
  idle_before="$(rss_kib "${roots[$name]}")"
  python3 - "${url}default.asp" "$work/idle.ready" <<'PY' &
import resource, socket, sys, time, urllib.parse
url = urllib.parse.urlsplit(sys.argv[1])
resource.setrlimit(resource.RLIMIT_NOFILE, (4096, resource.getrlimit(resource.RLIMIT_NOFILE)[1]))
request = f"GET {url.path} HTTP/1.1\r\nHost: {url.netloc}\r\n\r\n".encode()
connections = []
for _ in range(1000):
    s = socket.create_connection((url.hostname, url.port))
    s.sendall(request)
    received = b""
    while b"\r\n\r\n" not in received:
        received += s.recv(65536)
    head, _, body = received.partition(b"\r\n\r\n")
    length = int([line.split(b":")[1] for line in head.split(b"\r\n") if line.lower().startswith(b"content-length")][0])
    while len(body) < length:
        body += s.recv(65536)
    connections.append(s)
open(sys.argv[2], "w").close()
time.sleep(30)
PY
  idle_pid=$!
  for _ in $(seq 600); do [ -e "$work/idle.ready" ] && break; sleep 0.05; done
  sleep 0.5
  idle_with="$(rss_kib "${roots[$name]}")"
  kill "$idle_pid" 2>/dev/null || true
  wait "$idle_pid" 2>/dev/null || true
  rm -f "$work/idle.ready"

  served=0 errs_total=0 samples=() turn=0
  while [ "$served" -lt "$memory_requests" ]; do
    read -r _ _ errs total <<<"$(run_wrk 5 "${url}${pages[$((turn % 2))]}")"
    served=$((served + total)); errs_total=$((errs_total + errs)); turn=$((turn + 1))
    samples+=("$(( $(rss_kib "${roots[$name]}") / 1024 ))")
  done
  python3 - "$name" "$idle_before" "$idle_with" "$served" "$errs_total" "${samples[@]}" <<'PY'
import sys
name, before, idle, served, errors, *samples = sys.argv[1:]
samples = [int(s) for s in samples]
settled = samples[min(1, len(samples) - 1)]
growth = samples[-1] - settled
print(f"{name}: {int(before) / 1024:.1f} MiB resident, {int(idle) / 1024:.1f} MiB with 1,000 idle keep-alive "
      f"connections; over {int(served):,} requests ({errors} errors), MiB after each 5 s: {' '.join(map(str, samples))}"
      f" ({'flat' if growth <= 1 else f'grew {growth} MiB'} after the first 10 s)")
PY
  stop_servers
done
echo "Load average at the end: $(load)"
