# Reads the commands and options out of `quillomat-cli --help`, whatever its layout: a usage
# line per command ("quillomat-cli get PROJECT") or a "Commands:"/"Subcommands:" section.
# Sourced by the tests that hold the manual page and the completion against the help.

# help_commands CLI: the command names, one a line.
help_commands()
{
    "$1" --help | awk '
        /^[[:space:]]*(Usage:[[:space:]]*)?quillomat-cli[[:space:]]+[a-z][a-z0-9-]*/ {
            for (i = 1; i <= NF; i++)
                if ($i == "quillomat-cli") { if ($(i + 1) ~ /^[a-z][a-z0-9-]*$/) print $(i + 1); break }
        }
        /^[A-Za-z ]*[Cc]ommands:[[:space:]]*$/ { section = 1; next }
        section && /^[^[:space:]]/ { section = 0 }
        section && /^[[:space:]]+[a-z][a-z0-9-]*([[:space:]]|$)/ { print $1 }
    ' | sort -u
}

# help_options CLI [COMMAND]: the options the help of the program or of COMMAND names. Where
# the command's help is the whole usage, only the command's own lines count.
help_options()
{
    local cli=$1
    shift
    "$cli" "$@" --help | awk -v command="${1:-}" '
        { lines[NR] = $0 }
        command != "" && $0 ~ "^[[:space:]]*quillomat-cli[[:space:]]+" command "([[:space:]]|$)" { own = 1 }
        END {
            inside = 0
            for (i = 1; i <= NR; i++) {
                if (own && lines[i] ~ /^[[:space:]]*quillomat-cli[[:space:]]/)
                    inside = lines[i] ~ ("^[[:space:]]*quillomat-cli[[:space:]]+" command "([[:space:]]|$)")
                if (!own || inside)
                    print lines[i]
            }
        }' |
        { grep -oE '(^|[^A-Za-z0-9_-])--?[A-Za-z][A-Za-z0-9-]*' || true; } | sed 's/^[^-]*//' | sort -u
}
