#!/usr/bin/env bash
# Which JUCE source revision the set-up picks from what the archive offers.
set -uo pipefail
SETUP="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/scripts/setup"
passed=0
failed=0

expect_choice() {
    local expected="$1" offered="$2" got
    got=$(printf '%b' "$offered" | "$SETUP" --choose-juce-version)
    if [ "$got" = "$expected" ]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        printf 'offered %q: expected "%s", got "%s"\n' "$offered" "$expected" "$got"
    fi
}

expect_choice "8.0.6+ds-2" '8.0.6+ds-2\n'
expect_choice "8.0.6+ds-2" '8.0.6+ds-3\n8.0.6+ds-2\n8.0.6+ds-1\n'
expect_choice "8.0.6+ds-3" '8.0.6+ds-1\n8.0.6+ds-3\n'
expect_choice "8.0.6+ds-10" '8.0.6+ds-9\n8.0.6+ds-10\n8.0.6+ds-3+deb13u1\n'
expect_choice "8.0.6+ds-2+deb13u1" '8.0.6+ds-2+deb13u1\n8.0.6+ds-1\n'
expect_choice "" '8.0.7+ds-1\n7.0.5+ds-1\n8.0.6-1\n'
expect_choice "" ''

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
