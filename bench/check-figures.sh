#!/usr/bin/env bash
# Runs a benchmark program and checks what it printed: it must exit 0 and
# print every expected figure line, each with its figures as numbers.
#
#   check-figures.sh [--server] [--figures FILE] [--expect LINE]... -- PROGRAM [ARGUMENTS...]
#
# FILE holds the expected lines, one a line (empty lines are skipped).
# LINE is the text of one line as the program prints it, with
#   #   for an unsigned number (digits, an optional fraction),
#   ~   for a number that may be negative,
#   *   for any text,
# and a blank for any run of blanks. Every other character stands for itself,
# so "nan", "inf", "-1" (a failed step) or a missing figure fail the check.
# --server: the program needs the loopback Firebird server that scripts/test
# starts (GEOLIRA_TEST_SERVER); without one the check is skipped (exit 77).
set -uo pipefail

needs_server=0
expected=()
while [ $# -gt 0 ]; do
    case "$1" in
        --server) needs_server=1; shift ;;
        --expect) expected+=("$2"); shift 2 ;;
        --figures)
            while IFS= read -r line || [ -n "$line" ]; do
                [ -n "${line//[[:space:]]/}" ] && expected+=("$line")
            done <"$2" || { echo "check-figures.sh: cannot read $2" >&2; exit 2; }
            shift 2 ;;
        --) shift; break ;;
        *) echo "check-figures.sh: unknown option $1" >&2; exit 2 ;;
    esac
done
if [ $# -eq 0 ]; then
    echo "check-figures.sh: no program given" >&2
    exit 2
fi
if [ "$needs_server" = 1 ] && [ -z "${GEOLIRA_TEST_SERVER:-}" ]; then
    echo "skipped: $(basename "$1") needs the loopback Firebird server that scripts/test starts" \
         "(GEOLIRA_TEST_SERVER is not set, or another server was already running)"
    exit 77
fi

# LINE as an extended regular expression matching a whole line.
to_regex() {
    local text="$1" out="" c i
    for ((i = 0; i < ${#text}; i++)); do
        c="${text:i:1}"
        case "$c" in
            '#') out+='[0-9]+(\.[0-9]+)?' ;;
            '~') out+='[-+]?[0-9]+(\.[0-9]+)?' ;;
            '*') out+='.*' ;;
            ' ') out+='[[:space:]]+' ;;
            [][\\.^\$\(\)\{\}+?\|]) out+="\\$c" ;;
            *) out+="$c" ;;
        esac
    done
    # a run of blanks in LINE is one run of blanks in the output
    out="$(printf '%s' "$out" | sed -E 's/(\[\[:space:\]\]\+)+/[[:space:]]+/g')"
    printf '^[[:space:]]*%s[[:space:]]*$' "$out"
}

output="$(mktemp)"
trap 'rm -f "$output"' EXIT
start=$(date +%s%N)
# line by line, so that what a crashing program printed is kept
if command -v stdbuf >/dev/null; then
    stdbuf -oL -eL "$@" >"$output" 2>&1
else
    "$@" >"$output" 2>&1
fi
rc=$?
took_ms=$(( ($(date +%s%N) - start) / 1000000 ))
cat "$output"
printf -- "--- %s: exit %d after %d.%03d s\n" "$(basename "$1")" "$rc" $((took_ms / 1000)) $((took_ms % 1000))

failed=0
if [ "$rc" -ne 0 ]; then
    echo "FAILED: $(basename "$1") exited with $rc"
    failed=1
fi
for line in "${expected[@]}"; do
    if ! grep -Eq -- "$(to_regex "$line")" "$output"; then
        echo "FAILED: no line with its figures: $line"
        failed=1
    fi
done
if [ "$failed" = 0 ]; then
    echo "every figure printed (${#expected[@]} lines checked)"
fi
exit "$failed"
