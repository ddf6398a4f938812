#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running need, once:
# quiet when everything is already present.
set -euo pipefail

packages=(cmake ninja-build g++ libgtest-dev libbenchmark-dev libsqlite3-dev python3 qt6-base-dev fonts-liberation libcli11-dev yaz pkgconf libraptor2-dev libxml2-dev raptor2-utils libboost-dev nlohmann-json3-dev
  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n)
# The web server's tests (./test.sh): a real browser, its driver, and nginx in front of
# two servers.
if [ "${1:-}" = "--test" ]; then packages+=(chromium chromium-driver python3-selenium python3-yaml nginx curl); fi
if [ "${1:-}" = "--bench" ]; then packages+=(libxapian-dev libstemmer-dev hunspell-ru wrk nginx procps); fi
if [ "${1:-}" = "--fuzz" ]; then packages+=(clang libclang-rt-14-dev); fi
# The Debian package (./package.sh): CPack's dependency finding and lintian.
if [ "${1:-}" = "--package" ]; then packages+=(dpkg-dev file lintian); fi
# A virtual screen, for starting the program where there is no display (xvfb-run ./run.sh).
if [ "${1:-}" = "--run" ]; then packages+=(xvfb xauth); fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
# Wait for another apt run to finish rather than fail.
$SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
$SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq "${missing[@]}" >/dev/null
