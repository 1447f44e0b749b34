#!/usr/bin/env bash
# installed_test.sh: installs the programs into a prefix of their own (outside the source and
# build trees) and checks that no program of bin/ holds the source folder's path in its
# read-only data, and that portal-server, started from another folder without --data, serves
# the shipped catalogue while the source tree is out of reach (an empty folder mounted over it
# in a mount namespace of the test's own, where the system allows one).
# A sanitized build is not checked for the path: AddressSanitizer names each source file and header
# by its full path in the tables it keeps of global variables.
# Usage: installed_test.sh <cmake> <build folder> <source folder> [<sanitized: 1 or 0>]
set -euo pipefail
cmake=$1 build=$2 source=$3 sanitized=${4:-0}
work=$(mktemp -d "${TMPDIR:-/tmp}/vt-portal-installed-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; exit 1; }
mkdir -p "$work/prefix" "$work/elsewhere"

"$cmake" --install "$build" --prefix "$work/prefix" > "$work/install.log" || { cat "$work/install.log"; fail "install"; }
[ -x "$work/prefix/bin/portal-server" ] || fail "no bin/portal-server in the prefix"
[ -f "$work/prefix/share/vellumtide/portal/catalogue.xml" ] || fail "no shipped catalogue in the prefix"

# No source path in any program's read-only data (debug information may name the sources).
if [ "$sanitized" = 1 ]; then
  echo "note: a sanitized build; the programs' data are not checked for the source path"
else
  checked=0
  for program in "$work"/prefix/bin/*; do
    [ -f "$program" ] || continue
    objcopy -O binary --only-section=.rodata "$program" "$work/rodata" || fail "cannot read the data of $program"
    if grep -qaF -- "$source" "$work/rodata"; then
      fail "bin/$(basename "$program") holds the source folder's path $source: $(strings "$work/rodata" | grep -F -- "$source" | head -3)"
    fi
    checked=$((checked + 1))
  done
  [ "$checked" -gt 0 ] || fail "no program checked"
  echo "checked $checked programs for $source"
fi

# Started elsewhere, the source tree hidden; answers a discovery request (from the shipped
# accounts) and hands out a shipped catalogue image byte for byte.
cat > "$work/serve.sh" <<'SCRIPT'
set -euo pipefail
prefix=$1 source=$2 hidden=$3 out=$4
if [ "$hidden" = yes ]; then
  mount -t tmpfs none "$source"
  [ -z "$(ls -A "$source")" ] || { echo "the source tree is still there"; exit 1; }
fi
cd "$out/elsewhere"
# Its standard input (its lifeline) is a pipe this script holds open: it ends with the script.
mkfifo "$out/lifeline"
exec 5<>"$out/lifeline"
exec 4< <(exec "$prefix/bin/portal-server" --port 0 2> "$out/server.err" < "$out/lifeline" 5<&-)
read -r -t 30 word port <&4 || { cat "$out/server.err"; echo "no port line"; exit 1; }
[ "$word" = PORT ] || { echo "first line: $word $port"; exit 1; }
get() {
  exec 3<>"/dev/tcp/127.0.0.1/$port"
  printf 'GET %s HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' "$1" >&3
  cat <&3
  exec 3<&-
}
get "/qrvonline/userDiscovery.do?username=ann" > "$out/discovery.reply"
get "/portal/ARCH/catalog_images/door-flush.jpg?username=qrv-portal&password=portal-secret" > "$out/image.reply"
SCRIPT
hidden=no
# The namespace is tried first on a folder of its own: some systems allow the namespace but not
# the mounts in it.
mkdir -p "$work/probe"
if unshare -rm sh -c 'mount -t tmpfs none "$1"' _ "$work/probe" 2>/dev/null; then
  hidden=yes
  unshare -rm bash "$work/serve.sh" "$work/prefix" "$source" yes "$work" || fail "serving with the source tree hidden"
else
  echo "note: no mount namespace here; the source tree stays in reach"
  bash "$work/serve.sh" "$work/prefix" "$source" no "$work" || fail "serving"
fi
echo "source tree hidden: $hidden"
grep -q "200 OK" "$work/discovery.reply" || { cat "$work/discovery.reply" "$work/server.err"; fail "discovery"; }
grep -q "ARCH" "$work/discovery.reply" || { cat "$work/discovery.reply"; fail "discovery names no system"; }
# The image reply's body is the shipped file.
python3 - "$work/image.reply" "$work/prefix/share/vellumtide/portal/images/door-flush.jpg" <<'PY' || fail "the image is not the shipped one"
import sys
reply = open(sys.argv[1], 'rb').read()
head, _, body = reply.partition(b'\r\n\r\n')
assert b' 200 ' in head.split(b'\r\n')[0], head
assert body == open(sys.argv[2], 'rb').read(), 'body differs'
PY
echo "PASSED"
