#!/usr/bin/env bash
# Makes the Debian package with ./package.sh (which checks it with lintian) and reads it
# back: the libraries with their links, headers, pkg-config files, CMake package, programs,
# desktop entry, icon, manual pages and sample data in both languages are there; no static
# cores or test programs are; its dependencies name Qt, Qt's translations and the C library; its shlibs file names the
# libraries; nothing in it names the build tree.
#   package_test.sh BUILD_DIR
set -euo pipefail
if ! command -v dpkg-deb >/dev/null; then
  echo "SKIPPED: the Debian package test: dpkg-deb is not installed"
  exit 0
fi
source=$(cd "$(dirname "$0")/../.." && pwd)
build=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/vesko-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$source/package.sh" "$build" >"$work/package.log" 2>&1 || { cat "$work/package.log"; echo "FAIL: ./package.sh"; exit 1; }
deb=$(tail -n 1 "$work/package.log")
[ -f "$deb" ] || { cat "$work/package.log"; echo "FAIL: ./package.sh named no package"; exit 1; }
build=$(cd "$build" && pwd)

dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|; s|/$||' >"$work/files"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)
lib=/usr/lib/$multiarch
expected=(
  /usr/bin/veskoudc /usr/bin/veskodb /usr/bin/veskoweb
  /usr/include/vesko/vesko32.h /usr/include/vesko/scriba32.h /usr/include/vesko/derivo.h /usr/include/vesko/isis32.h
  "$lib/pkgconfig/vesko32.pc" "$lib/pkgconfig/scriba32.pc" "$lib/pkgconfig/derivo.pc" "$lib/pkgconfig/isis32.pc"
  "$lib/cmake/Vesko/VeskoConfig.cmake" "$lib/cmake/Vesko/VeskoConfigVersion.cmake" "$lib/cmake/Vesko/VeskoTargets.cmake"
  "$lib/libveskoudc.so.1" "$lib/libveskoudc.so.1.0.0"
  /usr/share/applications/veskoudc.desktop /usr/share/icons/hicolor/scalable/apps/veskoudc.svg
  /usr/share/man/man1/veskodb.1.gz /usr/share/man/man1/veskoudc.1.gz /usr/share/man/man1/veskoweb.1.gz
  /usr/share/vesko/web/veskoweb@.service /usr/share/vesko/web/nginx.conf
  /usr/share/doc/vesko/copyright /usr/share/doc/vesko/changelog.gz
  /usr/share/vesko/workstation/veskor0.ini /usr/share/vesko/workstation/UDC.PAR
  /usr/share/vesko/data/UDC.mst /usr/share/vesko/data/UDC.ifp /usr/share/vesko/data/MORPH.mst
  /usr/share/vesko/workstation/VESKOMSG.en.TXT /usr/share/vesko/workstation/wrvesko.en.hlp
  /usr/share/vesko/workstation/dbnam3.en.mnu /usr/share/vesko/workstation/UDCEN.PAR
  /usr/share/vesko/data/UDCEN.mst /usr/share/vesko/data/UDCEN.ifp /usr/share/vesko/data/UDCCLASSEN.MNU
)
for library in vesko32 Scriba32 Derivo isis32; do
  expected+=("$lib/lib$library.so" "$lib/lib$library.so.1" "$lib/lib$library.so.1.0.0")
done
for file in "${expected[@]}"; do
  grep -qxF "$file" "$work/files" || fail "the package lacks $file"
done
if grep -E '\.a$|_test|tests|replay_|fuzz' "$work/files"; then fail "the package holds build-only files"; fi

depends=$(dpkg-deb -f "$deb" Depends)
# Qt's own translation of its dialogs and standard buttons comes from Qt's translations.
for package in libc6 libstdc++6 libqt6widgets6 libqt6core6 qt6-translations-l10n; do
  [[ ", $depends," == *", $package "* || ", $depends," == *", $package,"* ]] || fail "Depends lacks $package: $depends"
done
dpkg-deb -e "$deb" "$work/control"
for library in vesko32 Scriba32 Derivo isis32 veskoudc; do
  grep -q "^lib$library 1 vesko " "$work/control/shlibs" || fail "the shlibs file lacks lib$library"
done
grep -qx 'activate-noawait ldconfig' "$work/control/triggers" || fail "the package does not trigger ldconfig"

dpkg-deb -x "$deb" "$work/root"
# The licence: MIT (Debian's name for it is Expat) in the copyright file and the pkg-config files.
grep -qx 'License: Expat' "$work/root/usr/share/doc/vesko/copyright" || fail "the copyright file does not give the licence"
if grep -q 'All rights reserved' "$work/root/usr/share/doc/vesko/copyright"; then fail "the copyright file reserves every right"; fi
for name in vesko32 scriba32 derivo isis32; do
  grep -qx 'License: MIT' "$work/root$lib/pkgconfig/$name.pc" || fail "$name.pc names no licence"
done
if grep -rl --binary-files=text "$build" "$work/root" >"$work/leaks"; then
  fail "files of the package name the build tree: $(tr '\n' ' ' <"$work/leaks")"
fi

if [ "$failures" -ne 0 ]; then
  echo "The Debian package $deb: $failures checks failed"
  exit 1
fi
echo "The Debian package $(basename "$deb"): every file in place, dependencies found, lintian without errors"
