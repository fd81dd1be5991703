# The framework patches in patches/juce as one series, for scripts/setup and
# its test (sourced, not run). Every patch must apply exactly where it was
# made, after the patches before it: no fuzz, no offset. A patch that only
# fits at an offset was made against another tree and may change the wrong
# lines; and later patches may rewrite an earlier one's lines, so whether a
# patch is in place can only be told for the series as a whole.

FRAMEWORK_PATCHES=("$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"/patches/juce/*.patch)

# Applies a patch to a tree (extra options such as --reverse or --dry-run
# follow), succeeding only when every hunk applies exactly; otherwise prints
# patch's own report.
apply_patch_exactly() {
    local tree="$1" patch_file="$2" output
    shift 2
    if ! output=$(patch -d "$tree" -p1 --forward --fuzz=0 --no-backup-if-mismatch "$@" < "$patch_file" 2>&1) \
        || grep -qE '\b(offset|fuzz)\b' <<< "$output"; then
        printf '%s\n' "$output"
        return 1
    fi
}

# Copies the files the series touches from one tree to another folder.
copy_patched_files() {
    local from="$1" to="$2" file
    while IFS= read -r file; do
        if [ -f "$from/$file" ]; then
            mkdir -p "$to/$(dirname "$file")"
            cp "$from/$file" "$to/$file"
        fi
    done < <(sed -n 's|^+++ b/\([^\t]*\).*|\1|p' "${FRAMEWORK_PATCHES[@]}" | sort -u)
}

# Prints how many patches of the series, from the first, the tree holds: the
# largest count whose patches, undone from the last of them to the first,
# all come off exactly (tried on copies of the touched files).
applied_patch_count() {
    local tree="$1" count i copy undone
    copy="$(mktemp -d)"
    for ((count = ${#FRAMEWORK_PATCHES[@]}; count > 0; --count)); do
        rm -rf "$copy" && mkdir -p "$copy"
        copy_patched_files "$tree" "$copy"
        undone=1
        for ((i = count - 1; i >= 0; --i)); do
            if ! apply_patch_exactly "$copy" "${FRAMEWORK_PATCHES[i]}" --reverse > /dev/null; then
                undone=0
                break
            fi
        done
        [ "$undone" -eq 1 ] && break
    done
    rm -rf "$copy"
    printf '%s\n' "$count"
}
