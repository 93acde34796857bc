#!/usr/bin/env bash
# Builds the Debian package (the release preset) and checks it as an operator would
# meet it: lintian finds no errors; unpacked into a scratch root, the host there
# renders a menu, runs a page and serves the example site with the service's own
# command line and settings file, then stops on SIGTERM within its drain time; the
# unit passes systemd-analyze verify in that root and the manual page renders.
# Prints the sizes, lintian's findings and the unit's exposure score.
# Needs the package group of scripts/setup.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/scratch_processes.sh

fail() {
  echo "package-check: $*" >&2
  exit 1
}

cmake --preset release >/dev/null
cmake --build --preset release --target package
version="$(sed -n 's/^project(TavrinPopUp VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)"
arch="$(dpkg --print-architecture)"
deb="build/release/tavrin-popup_${version}_${arch}.deb"
ddeb="build/release/tavrin-popup-dbgsym_${version}_${arch}.ddeb"
[ -f "$deb" ] && [ -f "$ddeb" ] || fail "no $deb and $ddeb"

# Lintian's own warning about running as root goes to standard error.
findings="$(lintian --fail-on error "$deb" "$ddeb" 2>/dev/null)" || fail "lintian reports errors: $findings"
echo "package-check: lintian: ${findings:-no errors, no warnings}"

root="$work/root"
dpkg-deb -x "$deb" "$root"
host="$root/usr/bin/tavrin-popup"
for file in usr/bin/tavrin-popup usr/lib/tavrin-popup/TavrinPopUp.so usr/lib/tavrin-popup/libtavrin-platform.so \
  usr/share/tavrin-popup/TavrinPopUp.js usr/share/tavrin-popup/TavrinPopUp.css usr/share/man/man1/tavrin-popup.1.gz \
  usr/lib/systemd/system/tavrin-popup.service etc/default/tavrin-popup usr/share/doc/tavrin-popup/copyright \
  usr/share/doc/tavrin-popup/examples/site/default.asp; do
  [ -f "$root/$file" ] || fail "the package holds no /$file"
done
dpkg-deb -f "$deb" Depends | grep -q "libexpat1" || fail "the computed dependencies name no expat"
! readelf -S "$host" | grep -q '\.debug_info' || fail "the installed host carries debug information"
size="$(stat -c %s "$host")"
[ "$size" -lt 5000000 ] || fail "the installed host is $size bytes"
"$host" --version | grep -q "^Release build, with expat " || fail "--version names no release build: $("$host" --version)"

# The unpacked host finds its libraries and client files relative to its own folder.
site="$root/usr/share/doc/tavrin-popup/examples/site"
cd "$work"
printf '<TREE><ITEM><TITLE>Docs</TITLE><ITEM><TITLE>Guide</TITLE></ITEM></ITEM></TREE>' >menu.xml
"$host" render menu.xml --page -o page/index.html
grep -q "popupMenu1.arMenu1 = new Array" page/index.html || fail "render wrote no popup arrays"
cmp -s page/TavrinPopUp.js "$root/usr/share/tavrin-popup/TavrinPopUp.js" || fail "render copied no client script"
"$host" run "$site/default.asp" >run.html
grep -q "TavrinPopup_toc" run.html || fail "the example page ran without its menu"

# serve as the unit starts it, from the settings file, on a free port of the loopback.
exec_start="$(sed -n 's/^ExecStart=//p' "$root/usr/lib/systemd/system/tavrin-popup.service")"
(
  set -a
  source "$root/etc/default/tavrin-popup"
  SITE="$site" BIND=127.0.0.1 PORT=0 OPTIONS="--client-files /"
  # The unit's ${NAME} is one word and $NAME splits at white space, as the shell does here.
  eval "exec ${exec_start/\/usr\/bin\/tavrin-popup/\"\$host\"}"
) >serve.out 2>serve.err &
server="$!"
pids+=("$server")
for _ in $(seq 100); do
  grep -q "^serving" serve.out && break
  sleep 0.05
done
port="$(sed -n 's|^serving .*:\([0-9]*\)/$|\1|p' serve.out)"
[ -n "$port" ] || fail "serve did not start: $(cat serve.err)"
curl -sf "http://127.0.0.1:$port/" | grep -q "TavrinPopup_toc" || fail "serve answered the example page without its menu"
curl -sf "http://127.0.0.1:$port/TavrinPopUp.js" | cmp -s - "$root/usr/share/tavrin-popup/TavrinPopUp.js" ||
  fail "serve answered no installed client script"
# The access log goes out a batch at a time, within a tenth of a second.
for _ in $(seq 40); do
  grep -q '"GET / HTTP/1.1" 200' serve.out && break
  sleep 0.05
done
grep -q '"GET / HTTP/1.1" 200' serve.out || fail "the access log is not on standard output"

# SIGTERM ends it within the server's drain time, with status 0.
kill -TERM "$server"
for _ in $(seq 60); do
  kill -0 "$server" 2>/dev/null || break
  sleep 0.1
done
! kill -0 "$server" 2>/dev/null || fail "serve still runs 6 s after SIGTERM"
wait "$server" || fail "serve ended with status $? on SIGTERM"

# systemd-analyze resolves the unit's dependencies and its manual page in the root.
cp -an /usr/lib/systemd/system/. "$root/usr/lib/systemd/system/"
MANPATH="$root/usr/share/man" systemd-analyze verify --root="$root" tavrin-popup.service ||
  fail "systemd-analyze verify failed"
exposure="$(systemd-analyze security --offline=yes --root="$root" tavrin-popup.service |
  sed -n 's/.*Overall exposure level for tavrin-popup.service: \([0-9.]*\).*/\1/p')"
awk -v e="$exposure" 'BEGIN { exit !(e != "" && e <= 2.0) }' || fail "the unit's exposure is ${exposure:-unknown}"
man -l "$root/usr/share/man/man1/tavrin-popup.1.gz" 2>/dev/null | grep -q "tavrin-popup serve \[OPTIONS\]" ||
  fail "the manual page does not render the serve command"

cd - >/dev/null
echo "package-check: $deb $(stat -c %s "$deb") bytes, $ddeb $(stat -c %s "$ddeb") bytes"
echo "package-check: /usr/bin/tavrin-popup $size bytes; unit exposure $exposure"
echo "package-check: the unpacked host renders, runs and serves; the unit verifies; the manual renders"
