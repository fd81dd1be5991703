#!/usr/bin/env bash
# Every framework fix is in the framework source this tree builds against, and
# none would apply a second time (a patch whose context also matches after it
# has been applied would be inserted again by a set-up that takes it for
# missing). The series also applies exactly where each patch was made, with no
# fuzz and no offset: a patch made against another tree (one that already had
# a later patch's lines) only fits at an offset, which patch accepts quietly
# while it may change the wrong lines. The files the patches touch are taken
# back to their original text by undoing the series from the last patch to
# the first, then the series is applied again from the first.
# Usage: framework-patches-apply-once.sh JUCE_SOURCE_DIR
set -uo pipefail
REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
JUCE_DIR="$1"
source "$REPO/scripts/framework-patch-series.sh"
failed=0

for patch_file in "${FRAMEWORK_PATCHES[@]}"; do
    if patch -d "$JUCE_DIR" -p1 --forward --dry-run --silent < "$patch_file" > /dev/null 2>&1; then
        echo "$(basename "$patch_file") would apply again to $JUCE_DIR"
        failed=1
    fi
done

copy="$(mktemp -d)"
trap 'rm -rf "$copy"' EXIT
copy_patched_files "$JUCE_DIR" "$copy"

for ((i = ${#FRAMEWORK_PATCHES[@]} - 1; i >= 0; --i)); do
    if ! report=$(apply_patch_exactly "$copy" "${FRAMEWORK_PATCHES[i]}" --reverse); then
        echo "$(basename "${FRAMEWORK_PATCHES[i]}") is not in place in $JUCE_DIR, or not exactly as written after the patches that follow it:"
        printf '%s\n' "$report" | sed 's/^/    /'
        exit 1
    fi
done
for patch_file in "${FRAMEWORK_PATCHES[@]}"; do
    if ! report=$(apply_patch_exactly "$copy" "$patch_file"); then
        echo "$(basename "$patch_file") does not apply exactly after the patches before it:"
        printf '%s\n' "$report" | sed 's/^/    /'
        failed=1
    fi
done
exit "$failed"
