#!/bin/bash
# lintian finds no error in the package. Its warnings are printed for the reader.
# Usage: package-lintian.sh PACKAGE-FOLDER
set -uo pipefail
if ! command -v lintian >/dev/null; then
    echo "lintian is not installed"
    [ "${CI:-}" = true ] && exit 1
    exit 77
fi
lintian --fail-on error --display-info "$1"/quillomat_*.deb
