#!/bin/bash
# Builds the Debian package of a build folder into a folder of its own.
# Usage: package-build.sh CPACK BUILD-FOLDER OUTPUT-FOLDER
set -euo pipefail
cpack=$1
build=$2
output=$3
rm -rf "$output"
mkdir -p "$output"
"$cpack" --config "$build/CPackConfig.cmake" -B "$output" >"$output/cpack.log" 2>&1 || {
    cat "$output/cpack.log"
    exit 1
}
ls "$output"/quillomat_*.deb
dpkg-deb --info "$output"/quillomat_*.deb
