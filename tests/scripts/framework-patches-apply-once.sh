#!/usr/bin/env bash
# Every framework fix is in the framework source this tree builds against, and
# none would apply a second time: the set-up applies each patch that still
# applies, on every run, so a patch whose context also matches after it has
# been applied would be inserted again and again.
# Usage: framework-patches-apply-once.sh JUCE_SOURCE_DIR
set -uo pipefail
REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
JUCE_DIR="$1"
failed=0
for patch_file in "$REPO"/patches/juce/*.patch; do
    name="$(basename "$patch_file")"
    if patch -d "$JUCE_DIR" -p1 --forward --dry-run --silent < "$patch_file" > /dev/null 2>&1; then
        echo "$name would apply again to $JUCE_DIR"
        failed=1
    elif ! patch -d "$JUCE_DIR" -p1 --reverse --dry-run --silent < "$patch_file" > /dev/null 2>&1; then
        echo "$name is not in place in $JUCE_DIR"
        failed=1
    fi
done
exit "$failed"
