#!/usr/bin/env bash
# Installs what is missing, builds the release build (with the sample databases in
# build-release/data/) and starts the program on the sample data.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh

dir=build-release
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVESKO_TESTS=OFF >/dev/null
cmake --build "$dir" -j "$(nproc)"

# Until the workstation exists, veskodb shows the sample data: a small database made
# from data/sample/sample.txt, then the top of the UDC classification database in its
# display format, and a search by a keyword.
veskodb="$dir/bin/veskodb"
db="$dir/data/sample/sample"
mkdir -p "$(dirname "$db")"
"$veskodb" create "$db"
"$veskodb" import "$db" data/sample/sample.txt
echo "== The sample database"
"$veskodb" dump "$db"
echo
echo "== The UDC classification database: its root and first indexes"
"$veskodb" format "$dir/data/UDC" "@$dir/data/UDC" --from 9 --to 12
echo
echo "== UDC indexes whose headings hold the word 'физика'"
"$veskodb" search "$dir/data/UDC" "K=ФИЗИКА" --format "v3,' ',v2"
