#!/usr/bin/env bash
# The fixture recordings in tests/journeys pass @puppeteer/replay's parse() as they stand; a copy
# with a required field taken out fails it, named; a file that is not there cannot be read.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
check=$root/tests/journeys/check-recordings
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# row WHAT EXIT TEXT [FILE...]: the check of FILE (none: every fixture) exits EXIT and says TEXT.
row() {
    local what=$1 code=$2 text=$3 output actual
    shift 3
    output=$("$check" "$@" 2>&1)
    actual=$?
    if [ "$actual" != "$code" ] || ! grep -qF -- "$text" <<<"$output"; then
        echo "FAIL: $what: exit $actual, expected $code and \"$text\":"
        echo "$output"
        status=1
    else
        echo "PASS: $what"
    fi
}

row "every fixture" 0 "checkout.json: passed (15 steps)"
row "every fixture, the second" 0 "missing.json: passed (2 steps)"
row "every fixture, the third" 0 "trusted.json: passed (9 steps)"
sed -e '/"offsetX": 40,/d' "$root/tests/journeys/checkout.json" > "$work/no-offset.json"
if cmp -s "$work/no-offset.json" "$root/tests/journeys/checkout.json"; then
    echo "FAIL: a click without offsetX: the edit changed nothing"
    status=1
fi
row "a click without offsetX" 1 "no-offset.json: Step.offsetX is not a number" "$work/no-offset.json"
row "a good file beside it" 1 "missing.json: passed" "$work/no-offset.json" \
    "$root/tests/journeys/missing.json"
row "a missing file" 2 "$work/none.json: cannot read" "$work/none.json"
exit $status
