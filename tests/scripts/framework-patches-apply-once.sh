#!/usr/bin/env bash
# Every framework fix is in the framework source this tree builds against, and
# none would apply a second time: the set-up applies each patch that still
# applies, on every run, so a patch whose context also matches after it has
# been applied would be inserted again and again.
# The series also applies in order exactly where each patch was made, with no
# fuzz and no offset: a patch made against another tree (one that already had
# a later patch's lines) only fits at an offset, which patch accepts quietly
# while it may change the wrong lines. The files the patches touch are taken
# back to their original text by undoing the series from the last patch to
# the first, then the series is applied again from the first.
# Usage: framework-patches-apply-once.sh JUCE_SOURCE_DIR
set -uo pipefail
REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
JUCE_DIR="$1"
patches=("$REPO"/patches/juce/*.patch)
failed=0

for patch_file in "${patches[@]}"; do
    name="$(basename "$patch_file")"
    if patch -d "$JUCE_DIR" -p1 --forward --dry-run --silent < "$patch_file" > /dev/null 2>&1; then
        echo "$name would apply again to $JUCE_DIR"
        failed=1
    elif ! patch -d "$JUCE_DIR" -p1 --reverse --dry-run --silent < "$patch_file" > /dev/null 2>&1; then
        echo "$name is not in place in $JUCE_DIR"
        failed=1
    fi
done
[ "$failed" -eq 0 ] || exit 1

copy="$(mktemp -d)"
trap 'rm -rf "$copy"' EXIT
while IFS= read -r file; do
    if [ -f "$JUCE_DIR/$file" ]; then
        mkdir -p "$copy/$(dirname "$file")"
        cp "$JUCE_DIR/$file" "$copy/$file"
    fi
done < <(sed -n 's|^+++ b/\([^\t]*\).*|\1|p' "${patches[@]}" | sort -u)

# Prints the patch's own report when it did not apply exactly as written.
apply_exactly() {
    local output
    if ! output=$(patch -d "$copy" -p1 --fuzz=0 --no-backup-if-mismatch "$@" 2>&1) \
        || grep -qE '\b(offset|fuzz)\b' <<< "$output"; then
        printf '%s\n' "$output" | sed 's/^/    /'
        return 1
    fi
}

for ((i = ${#patches[@]} - 1; i >= 0; --i)); do
    if ! apply_exactly --reverse < "${patches[i]}"; then
        echo "$(basename "${patches[i]}") cannot be undone exactly after the patches that follow it"
        exit 1
    fi
done
for patch_file in "${patches[@]}"; do
    if ! apply_exactly --forward < "$patch_file"; then
        echo "$(basename "$patch_file") does not apply exactly after the patches before it"
        failed=1
    fi
done
exit "$failed"
