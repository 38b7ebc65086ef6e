#!/bin/bash
# The manual page and `quillomat-cli --help` agree: every command and option the help names is
# in the manual's COMMANDS and OPTIONS, and everything those sections describe is in the help.
# Usage: check-manual.sh QUILLOMAT-CLI MANUAL.scd
set -euo pipefail
cli=$1
manual=$2
. "$(dirname "$0")/cli-help.sh"

section()
{
    awk -v name="$1" '/^# / { inside = ($0 == "# " name); next } inside' "$manual"
}
manual_commands=$(section COMMANDS | sed -nE 's/^\*([a-z][a-z0-9-]*)\*.*/\1/p' | sort -u)
manual_options=$(section OPTIONS | grep -E '^\*-' | grep -oE '\*--?[A-Za-z][A-Za-z0-9-]*\*' | tr -d '*' | sort -u)

help_cmds=$(help_commands "$cli")
help_opts=$(
    help_options "$cli"
    for command in $help_cmds; do help_options "$cli" "$command"; done
)
help_opts=$(sort -u <<<"$help_opts")

failed=0
missing()
{
    echo "$1"
    failed=1
}
[ -n "$help_cmds" ] || missing "no command found in quillomat-cli --help"
for command in $help_cmds; do
    grep -qxF -- "$command" <<<"$manual_commands" || missing "command \"$command\" of --help is not in the manual's COMMANDS"
done
for option in $help_opts; do
    grep -qxF -- "$option" <<<"$manual_options" || missing "option \"$option\" of --help is not in the manual's OPTIONS"
done
for command in $manual_commands; do
    grep -qxF -- "$command" <<<"$help_cmds" || missing "command \"$command\" of the manual is not in --help"
done
for option in $manual_options; do
    grep -qxF -- "$option" <<<"$help_opts" || missing "option \"$option\" of the manual is not in --help"
done
exit $failed
