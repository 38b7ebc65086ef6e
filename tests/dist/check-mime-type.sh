#!/bin/bash
# The project file type: built into a scratch MIME database with update-mime-database and asked
# through GIO, as a file manager asks it.
# Usage: check-mime-type.sh TYPE-DEFINITION.xml
set -uo pipefail
definition=$1
for tool in update-mime-database gio; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is not installed"
        [ "${CI:-}" = true ] && exit 1
        exit 77
    fi
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/share/mime/packages" "$scratch/files"
cp "$definition" "$scratch/share/mime/packages/quillomat.xml"
XDG_DATA_DIRS="$scratch/share" update-mime-database "$scratch/share/mime" || exit 1

cd "$scratch/files" || exit 1
printf '[Project]\r\nCB1=1\r\n' >project.prj
printf '[Project]\r\nCB1=1\r\n' >'project without extension'
printf '\357\273\277[Project]\r\nCB1=1\r\n' >'saved with a byte-order mark'
printf 'Topic=bread\r\n' >'unsaved.prj'
printf 'eggs\nflour\n' >shopping.txt

failed=0
while IFS='|' read -r name wanted; do
    got=$(XDG_DATA_DIRS="$scratch/share" XDG_DATA_HOME="$scratch/none" gio info -a standard::content-type "$name" |
        sed -n 's/^ *standard::content-type: //p')
    if [ "$got" != "$wanted" ]; then
        echo "\"$name\" is $got, wanted $wanted"
        failed=1
    fi
done <<'EOF_CASES'
project.prj|application/x-quillomat-project
project without extension|application/x-quillomat-project
saved with a byte-order mark|application/x-quillomat-project
unsaved.prj|application/x-quillomat-project
shopping.txt|text/plain
EOF_CASES
exit $failed
