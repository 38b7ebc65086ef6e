#!/bin/bash
# Installs the package into the system as a user would (dpkg -i), uses both programs as an
# ordinary user with a home of their own, and removes the package, leaving nothing behind.
# Needs root; elsewhere it skips, except under CI=true.
# Usage: package-install.sh PACKAGE-FOLDER SOURCE-FOLDER BUILT-PROGRAMS-FOLDER
set -uo pipefail
packages=$1
source=$2
built=$3
project_name=sourdough.prj
# The project's name in the caption proves that the window opened the file it was given.
wanted_caption="Quillomat - $project_name"

skip()
{
    echo "$1"
    [ "${CI:-}" = true ] && exit 1
    exit 77
}
fail()
{
    echo "FAILED: $1"
    exit 1
}

[ "$(id -u)" -eq 0 ] || skip "installing the package needs root"
for tool in dpkg dpkg-query setpriv flock Xvfb xwininfo; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
deb=$(echo "$packages"/quillomat_*.deb)
[ -f "$deb" ] || fail "no package in $packages"

# One installation at a time on a machine: every build folder's tests install the same package.
lock_folder=/run/lock
[ -d "$lock_folder" ] || lock_folder=/tmp
exec 9>"$lock_folder/quillomat-package-test.lock"
flock -w 1200 9 || fail "another package test held the lock for 20 minutes"

if dpkg-query -W -f='${Status}\n' quillomat 2>/dev/null | grep -q ' installed$'; then
    skip "quillomat is installed on this machine; the test would replace it (remove it with: dpkg -r quillomat)"
fi

# dpkg waits for nobody: retry while another apt or dpkg holds its lock.
dpkg_waiting()
{
    local attempt output
    for attempt in $(seq 120); do
        if output=$(dpkg "$@" 2>&1); then
            echo "$output"
            return 0
        fi
        if ! grep -qi 'lock' <<<"$output"; then
            echo "$output"
            return 1
        fi
        sleep 5
    done
    echo "$output"
    return 1
}

scratch=$(mktemp -d)
chmod 755 "$scratch"
installed=0
xvfb_pid=""
window_pid=""
cleanup()
{
    [ -n "$window_pid" ] && kill "$window_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    if [ "$installed" = 1 ]; then
        dpkg_waiting -r quillomat >/dev/null || echo "FAILED: dpkg -r quillomat"
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

echo "== dpkg -i $(basename "$deb")"
installed=1
dpkg_waiting -i "$deb" || fail "dpkg -i"
dpkg -L quillomat | sort >"$scratch/files"

echo "== the installation"
[ "$(readlink /usr/bin/quillomat-cli)" = ../lib/quillomat/quillomat-cli ] || fail "/usr/bin/quillomat-cli is no link to the program"
[ "$(readlink /usr/bin/quillomat)" = ../lib/quillomat/quillomat ] || fail "/usr/bin/quillomat is no link to the program"
[ "$(find /usr/lib/quillomat/Templates -type f -name 'Template*' | wc -l)" -eq 100 ] || fail "the Templates folder does not hold 100 templates"
if command -v update-mime-database >/dev/null; then
    grep -qx 'application/x-quillomat-project:\*\.prj' <(cut -d: -f2- /usr/share/mime/globs2) ||
        fail "the MIME database does not know .prj files"
fi
if command -v update-desktop-database >/dev/null; then
    grep -q '^application/x-quillomat-project=.*quillomat\.desktop' /usr/share/applications/mimeinfo.cache ||
        fail "project files are not associated with quillomat.desktop"
fi

# An ordinary user with a home of their own and nothing else.
home=$scratch/home
mkdir -p "$home/projects" "$scratch/runtime"
cp "$source/examples/$project_name" "$home/projects/"
chown -R 65534:65534 "$home" "$scratch/runtime"
chmod 700 "$scratch/runtime"
as_user()
{
    setpriv --reuid=65534 --regid=65534 --clear-groups \
        env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 XDG_RUNTIME_DIR="$scratch/runtime" "$@"
}
touch "$scratch/before"

echo "== quillomat-cli generate, as an ordinary user"
(cd "$home/projects" && as_user quillomat-cli generate "$project_name" --output letters) || fail "quillomat-cli generate"
letters=$home/projects/letters
[ "$(find "$letters" -type f | wc -l)" -eq 100 ] || fail "not 100 letters in $letters"
"$built/quillomat-cli" generate "$home/projects/$project_name" --output "$scratch/expected" >/dev/null ||
    fail "the built quillomat-cli"
diff -r "$scratch/expected" "$letters" >/dev/null || fail "the installed program's letters differ from the built program's"

echo "== quillomat $project_name, as an ordinary user"
Xvfb -displayfd 8 -screen 0 1280x1024x24 -nolisten tcp 8>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 200); do
    [ -s "$scratch/display" ] && break
    sleep 0.1
done
[ -s "$scratch/display" ] || fail "Xvfb did not start: $(cat "$scratch/xvfb.log")"
display=:$(head -n1 "$scratch/display")
(cd "$home" && as_user DISPLAY="$display" quillomat "$home/projects/$project_name") >"$scratch/window.log" 2>&1 &
window_pid=$!
seen=""
for _ in $(seq 300); do
    if xwininfo -display "$display" -root -tree 2>/dev/null | grep -qF "\"$wanted_caption"; then
        seen=yes
        break
    fi
    kill -0 "$window_pid" 2>/dev/null || break
    sleep 0.2
done
if [ -z "$seen" ]; then
    echo "the windows:"
    xwininfo -display "$display" -root -tree | grep '"'
    cat "$scratch/window.log"
    fail "no window captioned \"$wanted_caption\""
fi
kill "$window_pid"
wait "$window_pid" 2>/dev/null
window_pid=""

echo "== nothing written into the installation, settings only in the user's folders"
find /usr/lib/quillomat | sort | comm -23 - "$scratch/files" >"$scratch/added"
[ -s "$scratch/added" ] && fail "files added to the installation: $(cat "$scratch/added")"
dpkg --verify quillomat || fail "installed files changed"
strays=$(cd "$home" && find . -newer "$scratch/before" -type f |
    grep -vE '^\./(\.config|\.cache|\.local/share|\.local/state)/|^\./projects/letters/')
[ -z "$strays" ] || fail "files written outside the user's configuration folders and the letters: $strays"

echo "== dpkg -r quillomat"
dpkg_waiting -r quillomat || fail "dpkg -r"
installed=0
while read -r path; do
    if [ -L "$path" ] || [ -f "$path" ]; then
        fail "$path is left behind"
    elif [ -d "$path" ] && [ -z "$(ls -A "$path")" ] && ! dpkg -S "$path" >/dev/null 2>&1; then
        fail "the empty folder $path is left behind"
    fi
done <"$scratch/files"
if command -v update-mime-database >/dev/null && grep -q 'x-quillomat-project' /usr/share/mime/globs2; then
    fail "the MIME database still knows .prj files"
fi
echo "passed"
