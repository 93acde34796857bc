#!/usr/bin/env bash
# Where serve's instructions go on one page: `tavrin-popup serve` (the bench
# build, one network thread and one page worker) under valgrind's callgrind
# answers WARMUP requests on one keep-alive connection, then its
# instrumentation is switched on, it answers REQUESTS more on the same
# connection and its counters are dumped. Prints the instructions per request,
# split by subsystem, then the system calls per request (strace -c attached
# after the same warm-up).
#   bash bench/serve_instructions.sh [PAGE [REQUESTS]]    (default.asp, 1000)
# Settings: WARMUP (200), SERVE_ARGS (more options for serve, e.g. "--answer-cache off").
#
# The split is by function name, each function's own instructions (callgrind's
# exclusive cost) in the first group whose pattern matches its name (bench/
# instruction_groups.py holds the patterns): the allocator's functions wherever
# they are called from, then the writers of the script block (insertJS) and
# of the menu bar (insertMenu), the menu load (the menu loaders, the XML
# tree and expat, virtual path mapping, the confined file opens), routing
# (the site router, request targets, the page cache, std::filesystem), the
# per-request host objects (request data, collections, server variables,
# the response's sinks), the interpreter (with the by-name dispatch into
# objects), HTTP and the access log (Beast, Asio, the session, the log, time
# formatting); "other" is the rest: mostly memcpy/memcmp, std::string and
# std::map code shared by all of them, and locks. Inlined code counts where it
# was inlined.
set -euo pipefail
cd "$(dirname "$0")/.."
page="${1:-default.asp}"
requests="${2:-1000}"
warmup="${WARMUP:-200}"
read -r -a serve_args <<<"${SERVE_ARGS:-}"

bash scripts/setup.sh bench >&2
cmake --preset bench >/dev/null
cmake --build --preset bench --target tavrin-popup TavrinPopUp >/dev/null
host="$PWD/build/bench/src/tavrin-popup"
# shellcheck source=scripts/scratch_processes.sh
source scripts/scratch_processes.sh

# Starts serve under the given wrapper; sets serve_pid and url.
start() {
  "$@" "$host" serve examples/site --port 0 --threads 1 --workers 1 --client-files / \
    --access-log "$work/access.log" "${serve_args[@]}" >"$work/serve.out" 2>"$work/serve.err" &
  serve_pid=$!
  pids+=("$serve_pid")
  local _
  for _ in $(seq 600); do grep -q "^serving" "$work/serve.out" 2>/dev/null && break; sleep 0.1; done
  url="$(sed -n 's/^serving .* at //p' "$work/serve.out")"
  [ -n "$url" ] || { cat "$work/serve.err" >&2; exit 1; }
}

# WARMUP requests on one connection, then BEFORE, REQUESTS more, then AFTER (commands).
keepalive() {
  python3 - "$url$page" "$warmup" "$requests" "$1" "$2" <<'PY'
import socket, subprocess, sys, urllib.parse
url, warmup, requests, before, after = sys.argv[1:]
target = urllib.parse.urlsplit(url)
connection = socket.create_connection((target.hostname, target.port))
path = target.path + ("?" + target.query if target.query else "")
request = f"GET {path} HTTP/1.1\r\nHost: {target.netloc}\r\n\r\n".encode()
pending = b""
def one():
    global pending
    connection.sendall(request)
    while b"\r\n\r\n" not in pending:
        pending += connection.recv(65536)
    head, _, rest = pending.partition(b"\r\n\r\n")
    if head.split(b" ", 2)[1] != b"200":
        sys.exit(f"serve answered {head.splitlines()[0].decode()}")
    length = next(int(line.split(b":", 1)[1]) for line in head.split(b"\r\n")
                  if line.lower().startswith(b"content-length:"))
    while len(rest) < length:
        rest += connection.recv(65536)
    pending = rest[length:]
for _ in range(int(warmup)):
    one()
subprocess.run(before, shell=True, check=True, stdout=subprocess.DEVNULL)
for _ in range(int(requests)):
    one()
subprocess.run(after, shell=True, check=True, stdout=subprocess.DEVNULL)
PY
}

stop() {
  kill "$serve_pid" 2>/dev/null || true
  wait "$serve_pid" 2>/dev/null || true
}

echo "$page, $requests requests on one keep-alive connection after $warmup (serve --threads 1 --workers 1 ${serve_args[*]}); load average $(cut -d' ' -f1-3 /proc/loadavg)"

# Instrumentation starts after the warm-up: zeroing counters instead would charge the frames then on the
# stack (the threads, the event loop) with what ran below them.
start valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" --instr-atstart=no
keepalive "callgrind_control -i on $serve_pid" "callgrind_control -d $serve_pid"
stop
callgrind_annotate --inclusive=no --threshold=100 --auto=no "$work"/callgrind.out.1 >"$work/annotate.txt"
python3 bench/instruction_groups.py "$work/annotate.txt" "$requests"

start
# Every thread of the server (-f), attached once the warm-up is done.
keepalive "strace -f -c -o $work/strace.txt -p $serve_pid & echo \$! >$work/strace.pid; sleep 2" \
  "sleep 0.5; kill -INT \$(cat $work/strace.pid); while kill -0 \$(cat $work/strace.pid) 2>/dev/null; do sleep 0.1; done"
stop
python3 - "$work/strace.txt" "$requests" <<'PY'
import sys
path, requests = sys.argv[1], int(sys.argv[2])
rows = []
for line in open(path):
    fields = line.split()
    if len(fields) >= 5 and fields[0][0].isdigit() and fields[-1] not in ("total",):
        calls = int(fields[3])
        errors = int(fields[4]) if len(fields) == 6 else 0
        rows.append((calls, errors, fields[-1]))
total = sum(calls for calls, _, _ in rows)
print(f"\nsystem calls per request: {total / requests:.1f}")
for calls, errors, name in sorted(rows, reverse=True):
    if calls / requests >= 0.05:
        print(f"  {name:<18} {calls / requests:6.2f}" + (f"  ({errors / requests:.2f} failed)" if errors else ""))
PY
