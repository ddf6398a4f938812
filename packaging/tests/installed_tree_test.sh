#!/usr/bin/env bash
# Installs a release build into a temporary prefix and uses the installed tree as its users
# do, with nothing of the build tree:
#   - the layout: versioned libraries with their soname links, the headers, the programs,
#     and nothing else in bin/ and lib/ (no static cores, tests or fuzz programs);
#   - a C program built against the libraries through each pkg-config file, and a CMake
#     project through find_package(Vesko), both run on the installed sample database;
#   - veskodb and veskoudc run from the prefix; veskoudc, started where there is no
#     configuration, sets up the user's data directory from the installed sample, with the
#     English files beside the Russian ones, and starts there in either language.
#   installed_tree_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vesko-installed.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" >"$work/install.log"
pcdir=$(dirname "$(find "$prefix" -name vesko32.pc)")
libdir=$(dirname "$pcdir")
data=$prefix/share/vesko/data

# --- Layout ---
for library in vesko32 Scriba32 Derivo isis32 veskoudc; do
  file=$libdir/lib$library.so.1.0.0
  [ -f "$file" ] && [ ! -L "$file" ] || { fail "lib$library.so.1.0.0 is not installed"; continue; }
  [ "$(readlink "$libdir/lib$library.so.1")" = "lib$library.so.1.0.0" ] || fail "lib$library.so.1 does not link to lib$library.so.1.0.0"
  soname=$(readelf -d "$file" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
  [ "$soname" = "lib$library.so.1" ] || fail "lib$library.so.1.0.0 has the soname '$soname'"
done
for library in vesko32 Scriba32 Derivo isis32; do
  [ "$(readlink "$libdir/lib$library.so")" = "lib$library.so.1" ] || fail "lib$library.so does not link to lib$library.so.1"
done
for header in vesko32.h scriba32.h derivo.h isis32.h; do
  [ -f "$prefix/include/vesko/$header" ] || fail "include/vesko/$header is not installed"
done
[ "$(ls "$prefix/bin" | tr '\n' ' ')" = "veskodb veskoudc veskoweb " ] || fail "bin/ holds $(ls "$prefix/bin" | tr '\n' ' ')"
others=$(find "$libdir" -maxdepth 1 -type f ! -name 'lib*.so.1.0.0')
[ -z "$others" ] || fail "the library directory holds more: $others"
for file in share/applications/veskoudc.desktop share/icons/hicolor/scalable/apps/veskoudc.svg \
            share/man/man1/veskodb.1.gz share/man/man1/veskoudc.1.gz share/man/man1/veskoweb.1.gz \
            share/vesko/web/veskoweb@.service share/vesko/web/nginx.conf share/doc/vesko/copyright \
            share/vesko/workstation/veskor0.ini share/vesko/data/UDC.mst share/vesko/data/MORPH.ifp \
            share/vesko/workstation/VESKOMSG.en.TXT share/vesko/workstation/wrvesko.en.hlp \
            share/vesko/workstation/dbnam3.en.mnu share/vesko/workstation/UDCEN.PAR \
            share/vesko/data/UDCEN.mst share/vesko/data/UDCEN.ifp share/vesko/data/UDCEN.pft \
            share/vesko/data/UDCCLASSEN.MNU; do
  [ -f "$prefix/$file" ] || fail "$file is not installed"
done
if grep -rl --binary-files=text "$build" "$prefix" >"$work/leaks"; then
  fail "installed files name the build tree: $(tr '\n' ' ' <"$work/leaks")"
fi

# --- A C program through pkg-config ---
export PKG_CONFIG_PATH=$pcdir
for name in vesko32 scriba32 derivo isis32; do
  [ "$(pkg-config --modversion "$name")" = "1.0.0" ] || fail "$name.pc does not give version 1.0.0"
done
pkg-config --libs scriba32 | grep -q -- '-lisis32' || fail "scriba32.pc does not bring isis32"
# libvesko32 exports a DERIVO of its own: libDerivo has a program of its own.
for program in consumer:vesko32,scriba32,isis32 derivo_consumer:derivo; do
  name=${program%%:*}
  packages=${program#*:}
  # shellcheck disable=SC2046
  if cc -std=c11 -Wall -Wextra -pedantic -Werror -o "$work/pc-$name" "$here/consumer/$name.c" \
        $(pkg-config --cflags --libs ${packages//,/ }); then
    LD_LIBRARY_PATH=$libdir "$work/pc-$name" "$data" >"$work/pc-$name.out" ||
      { cat "$work/pc-$name.out"; fail "the checks of $name built through pkg-config ($packages)"; }
  else
    fail "$name does not build through pkg-config ($packages)"
  fi
done
unset PKG_CONFIG_PATH

# --- A CMake project through find_package(Vesko) ---
if cmake -S "$here/consumer" -B "$work/consumer-cmake" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
         -DCMAKE_C_FLAGS="-Wall -Wextra -pedantic -Werror" >"$work/consumer-cmake.log" 2>&1 &&
   cmake --build "$work/consumer-cmake" >>"$work/consumer-cmake.log" 2>&1; then
  for name in consumer derivo_consumer; do
    "$work/consumer-cmake/$name" "$data" >"$work/cmake-$name.out" ||
      { cat "$work/cmake-$name.out"; fail "the checks of $name built through find_package(Vesko)"; }
  done
else
  cat "$work/consumer-cmake.log"
  fail "the project does not build through find_package(Vesko)"
fi

# --- The installed programs ---
for database in UDC UDCEN; do
  "$prefix/bin/veskodb" terms "$data/$database" --count 1 >"$work/terms.out" && [ -s "$work/terms.out" ] ||
    fail "the installed veskodb does not list the terms of the sample database $database"
done
for program in veskodb veskoudc veskoweb; do
  ldd "$prefix/bin/$program" | grep -q 'not found' && fail "$program lacks a library: $(ldd "$prefix/bin/$program" | grep 'not found')"
  if ldd "$prefix/bin/$program" | grep -q -- "$build"; then fail "$program loads a library of the build tree"; fi
done

# veskoudc where there is no configuration: the user's data directory, set up on the
# first start. It runs until it is stopped.
mkdir -p "$work/elsewhere" "$work/home"
status=0
(cd "$work/elsewhere" && XDG_DATA_HOME=$work/home QT_QPA_PLATFORM=offscreen \
   timeout 8 "$prefix/bin/veskoudc" >"$work/veskoudc.out" 2>&1) || status=$?
[ "$status" -eq 124 ] || { cat "$work/veskoudc.out"; fail "veskoudc ended by itself with status $status"; }
if grep '^veskoudc:' "$work/veskoudc.out"; then fail "veskoudc reported a problem"; fi
user=$work/home/veskoudc
for file in veskor0.ini VESKOMSG.TXT wrvesko.hlp dbnam3.mnu VESKOMSG.en.TXT wrvesko.en.hlp dbnam3.en.mnu; do
  cmp -s "$prefix/share/vesko/workstation/$file" "$user/$file" || fail "the first start did not copy $file"
done
expected=$(printf '%s=%s/\n' 1 "$data" 2 "$data" 3 "$data" 10 "$data")
for database in UDC UDCEN; do
  actual=$(grep -a -E '^(1|2|3|10)=' "$user/$database.PAR" 2>/dev/null || true)
  [ "$actual" = "$expected" ] || fail "the user's $database.PAR names other directories: $actual"
done
[ -z "$(ls "$work/elsewhere")" ] || fail "veskoudc wrote into the directory it was started in"
# In English, from the user's directory now set up: the program's own translation and the
# English files load without a word on standard error.
for language in en ru; do
  status=0
  (cd "$user" && QT_QPA_PLATFORM=offscreen timeout 8 "$prefix/bin/veskoudc" --lang "$language" \
     >"$work/veskoudc-$language.out" 2>&1) || status=$?
  [ "$status" -eq 124 ] || { cat "$work/veskoudc-$language.out"; fail "veskoudc --lang $language ended by itself with status $status"; }
  if grep '^veskoudc:' "$work/veskoudc-$language.out"; then fail "veskoudc --lang $language reported a problem"; fi
done

# veskoweb without a directory serves the installed sample.
"$prefix/bin/veskoweb" --listen 127.0.0.1:0 --workers 1 >"$work/veskoweb.out" 2>&1 &
web=$!
port=
for _ in $(seq 1 300); do
  port=$(sed -n 's|^veskoweb listening on http://127.0.0.1:\([0-9]*\)/$|\1|p' "$work/veskoweb.out")
  [ -n "$port" ] || ! kill -0 "$web" 2>/dev/null && break
  sleep 0.1
done
if [ -z "$port" ]; then
  cat "$work/veskoweb.out"; fail "the installed veskoweb did not start"
elif ! curl -sf "http://127.0.0.1:$port/api/class/1" | grep -q '"notation"'; then
  fail "the installed veskoweb does not serve the installed sample"
fi
kill "$web" 2>/dev/null; wait "$web" 2>/dev/null || true

if [ "$failures" -ne 0 ]; then
  echo "The installed tree: $failures checks failed"
  exit 1
fi
echo "The installed tree: libraries, headers, pkg-config files, CMake package, programs and first start work from $prefix"
