#!/bin/bash
# The bash completion of quillomat-cli, sourced in bash and asked as bash asks it.
# Usage: check-completion.sh COMPLETION-SCRIPT QUILLOMAT-CLI-FOLDER
set -uo pipefail
script=$1
PATH=$(cd "$2" && pwd):$PATH
. "$(dirname "$0")/cli-help.sh"

completion_helpers=""
for candidate in /usr/share/bash-completion/bash_completion /etc/bash_completion; do
    [ -f "$candidate" ] && completion_helpers=$candidate && break
done
if [ -z "$completion_helpers" ]; then
    echo "bash-completion is not installed"
    [ "${CI:-}" = true ] && exit 1
    exit 77
fi
. "$completion_helpers"
. "$script"
# Outside a real completion compopt can only complain; bash itself is not under test.
compopt() { :; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
mkdir letters 'my templates'
touch notes.txt
quillomat-cli set sourdough.prj Topic=bread >/dev/null || exit 1
touch other.prj

# complete WORD...: what completing the last word offers, sorted, joined by "|".
complete_words()
{
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _quillomat_cli quillomat-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd'|'
}

failed=0
expect()
{
    local wanted=$1
    shift
    local got
    got=$(complete_words "$@")
    if [ "$got" != "$wanted" ]; then
        echo "completing \"$*\": got \"$got\", wanted \"$wanted\""
        failed=1
    fi
}

expect "$(help_commands quillomat-cli | paste -sd'|')" quillomat-cli ""
expect "generate|get" quillomat-cli g
expect "--help" quillomat-cli --
expect "letters|my templates|other.prj|sourdough.prj" quillomat-cli generate ""
expect "sourdough.prj" quillomat-cli get sou
expect "--help|--kind|--output|--strict|--templates" quillomat-cli generate sourdough.prj --
expect "--help|--kind|--templates" quillomat-cli check sourdough.prj --
expect "--kind" quillomat-cli generate --k
expect "all|html|text" quillomat-cli generate sourdough.prj --kind ""
expect "html" quillomat-cli generate sourdough.prj --kind h
expect "letters|my templates" quillomat-cli generate sourdough.prj --output ""
expect "letters" quillomat-cli generate sourdough.prj --templates l
expect "" quillomat-cli generate sourdough.prj --kind text ""
expect "TestimonialAuthors=|Testimonials=|Topic=" quillomat-cli set sourdough.prj T
expect "activity\\ 2|activity\\ 3" quillomat-cli get sourdough.prj act
expect "offer_ends=" quillomat-cli set sourdough.prj off
expect "practitioners|price" quillomat-cli get sourdough.prj pr
expect "" quillomat-cli set sourdough.prj Topic=

# Every command and option that --help names is offered.
offered=$(complete_words quillomat-cli "")
for command in $(help_commands quillomat-cli); do
    grep -qx -- "$command" <<<"${offered//|/$'\n'}" || { echo "command \"$command\" of --help is not completed"; failed=1; }
    options=$(complete_words quillomat-cli "$command" sourdough.prj --)
    for option in $(help_options quillomat-cli "$command" | grep -- '^--'); do
        grep -qx -- "$option" <<<"${options//|/$'\n'}" || { echo "option \"$option\" of $command is not completed"; failed=1; }
    done
done
exit $failed
