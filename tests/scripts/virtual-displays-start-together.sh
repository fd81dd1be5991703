#!/usr/bin/env bash
# CTest starts the window tests together, each under a virtual display of its
# own. Displays started at the same moment must each be their own: every
# command reaches its own server with its own cookie, and none is given a
# number another server holds. Each command names the server it reached by a
# mark it sets on that server's root window and then reads back.
# Usage: virtual-displays-start-together.sh [COUNT]   (default 12)
set -uo pipefail
REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
COUNT="${1:-12}"
results="$(mktemp -d)"
trap 'rm -rf "$results"' EXIT

# Sets the display's root window name to the mark, holds it a moment so that
# all are up together, and reads it back: a second command on the same server
# would overwrite it, a refused one reads nothing. A client stays connected
# meanwhile, since the server resets when its last client leaves.
# shellcheck disable=SC2016 # expanded by the inner shell
mark_and_read='
    xprop -root -spy WM_NAME > /dev/null 2>&1 &
    holder=$!
    sleep 0.5
    xprop -root -f WM_NAME 8s -set WM_NAME "$1" 2> /dev/null || echo refused
    sleep 2
    xprop -root WM_NAME 2> /dev/null | sed -n "s/^WM_NAME(STRING) = \"\(.*\)\"\$/\1/p"
    kill "$holder" 2> /dev/null'

for ((i = 0; i < COUNT; ++i)); do
    "$REPO/scripts/with-virtual-display" bash -c "$mark_and_read" _ "display-$i" > "$results/$i" 2>&1 &
done
wait

failed=0
for ((i = 0; i < COUNT; ++i)); do
    got="$(cat "$results/$i")"
    if [ "$got" != "display-$i" ]; then
        echo "command $i reached another display or none: '${got}'"
        failed=1
    fi
done
[ "$failed" -eq 0 ] && echo "$COUNT displays started together, each its own"
exit "$failed"
