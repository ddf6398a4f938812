#!/usr/bin/env bash
# A database rebuilt while the server runs is served in its new state without a restart:
# the sample's classification is made again with another heading for one class, its new
# files are renamed over the old ones, and the same server then answers with the new
# heading, under a new ETag.
#   rebuilt_database_test.sh VESKOWEB VESKODB DATA_DIRECTORY
set -euo pipefail
veskoweb=$1 veskodb=$2 data=$3
work=$(mktemp -d)
server=
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; cat "$work/server.log" 2>/dev/null; exit 1; }

# A working directory of its own: the sample's files, the parameter files naming it.
cp "$data"/*.* "$work"/
for par in "$work"/*.PAR; do
  sed -i -E "s|^([0-9]+)=.*$|\1=$work/|" "$par"
done

"$veskoweb" "$work" --listen 127.0.0.1:0 --workers 2 >"$work/server.log" 2>&1 &
server=$!
port=
for _ in $(seq 1 600); do
  port=$(sed -n 's|^veskoweb listening on http://127.0.0.1:\([0-9]*\)/$|\1|p' "$work/server.log")
  [ -n "$port" ] && break
  kill -0 "$server" 2>/dev/null || fail "veskoweb ended"
  sleep 0.1
done
[ -n "$port" ] || fail "veskoweb did not start"

heading() {  # the heading of class 53 as the API gives it, and its ETag into $work/etag
  curl -sf -D "$work/headers" "http://127.0.0.1:$port/api/class/53" |
    python3 -c 'import json, sys; print(json.load(sys.stdin)["heading"])'
  grep -i '^etag:' "$work/headers" | tr -d '\r' >"$work/etag"
}
before=$(heading) || fail "no class 53 before the rebuild"
etag_before=$(cat "$work/etag")
[[ "$before" == Физика* ]] || fail "class 53 is headed '$before' before the rebuild"

# The rebuild, beside the database, then its files renamed over the old ones.
sed 's|^<2>Физика</2>$|<2>Физика и астрономия</2>|' "$work/UDC.import.txt" >"$work/rebuilt.txt"
grep -q 'Физика и астрономия' "$work/rebuilt.txt" || fail "the sample's source no longer heads 53 as expected"
"$veskodb" create "$work/NEW" >/dev/null
"$veskodb" import "$work/NEW" "$work/rebuilt.txt" >/dev/null
"$veskodb" index "$work/NEW" "$work/UDC.idx" >/dev/null
for extension in mst xrf cnt n01 l01 n02 l02 ifp; do
  mv "$work/NEW.$extension" "$work/UDC.$extension"
done

# The server looks at the files' versions at intervals (under a second): wait for the
# new state, asking again until it shows or a generous bound has passed.
after=
for _ in $(seq 1 300); do
  after=$(heading) || fail "no class 53 after the rebuild"
  [[ "$after" == "Физика и астрономия"* ]] && break
  sleep 0.1
done
[[ "$after" == "Физика и астрономия"* ]] || fail "30 s after the rebuild class 53 is still headed '$after'"
[ "$(cat "$work/etag")" != "$etag_before" ] || fail "the ETag did not change with the files"
count=$(curl -sf "http://127.0.0.1:$port/api/search?type=keyword&q=%D0%B0%D1%81%D1%82%D1%80%D0%BE%D0%BD%D0%BE%D0%BC%D0%B8%D1%8F" |
  python3 -c 'import json, sys; print(json.load(sys.stdin)["total"])')
[ "$count" -ge 1 ] || fail "a search finds nothing of the new heading"
echo "the rebuilt database was served in its new state by the running server"
