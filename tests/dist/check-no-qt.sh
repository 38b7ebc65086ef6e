#!/bin/sh
# The core and quillomat-cli need no Qt, proved without compiling them a second time:
#  1. the build without the window configures, so no CMake file of theirs names a Qt target;
#  2. no source of theirs is compiled with Qt's headers on its include path, so including
#     one fails to build;
#  3. no core library uses a Qt symbol and quillomat-cli loads no Qt library.
# Usage: check-no-qt.sh SOURCE-DIR BUILD-DIR QUILLOMAT-CLI CORE-LIBRARY...
set -eu
source=$1
build=$2
cli=$3
shift 3
failed=0

scratch=$build/no-qt-configure
rm -rf "$scratch"
if ! cmake -S "$source" -B "$scratch" -G Ninja -DQUILLOMAT_GUI=OFF -DQUILLOMAT_BENCH=OFF >"$scratch.log" 2>&1; then
    cat "$scratch.log"
    echo "the build without Qt does not configure"
    failed=1
fi
rm -rf "$scratch" "$scratch.log"

# compile_commands.json holds one object per source, its command before its file.
awk -v root="$source/src/" '
    /"command":/ { command = $0 }
    /"file":/ {
        n = split("model generation projectfile platform messages cli", layers, " ")
        for (i = 1; i <= n; i++)
            if (index($0, root layers[i] "/") && tolower(command) ~ /\/qt6\/|\/qtcore/) {
                print "compiled with Qt on its include path: " $0
                bad = 1
            }
    }
    END { exit bad }' "$build/compile_commands.json" || failed=1

for library in "$@"; do
    if nm -C --undefined-only "$library" | grep -E '(^|[^A-Za-z0-9_])Q[A-Z][A-Za-z0-9]*::'; then
        echo "$library uses Qt"
        failed=1
    fi
done
if readelf -d "$cli" | grep -E 'NEEDED.*Qt'; then
    echo "$cli loads Qt"
    failed=1
fi
exit $failed
