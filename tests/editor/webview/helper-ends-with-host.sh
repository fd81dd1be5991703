#!/usr/bin/env bash
# A host that dies without closing its editor (SIGKILL, a crash) must not
# leave the web view's helper process behind: the helper reads its commands
# from a pipe whose writing end dies with the host, and must end on that.
#
# Usage: helper-ends-with-host.sh STANDALONE_PROGRAM   (needs a display)
set -euo pipefail

program="$1"
kStartSeconds=60 # the helper starts WebKit, which is slow on a loaded machine
kSettleSeconds=2 # lets the helper reach its main loop before the host dies
kEndSeconds=5    # how long the helper may take to notice

home="$(mktemp -d)"
host_pid=""
helper_pid=""

cleanup() {
    [ -n "$host_pid" ] && kill -KILL "$host_pid" 2> /dev/null || true
    [ -n "$helper_pid" ] && kill -KILL "$helper_pid" 2> /dev/null || true
    rm -rf "$home"
}
trap cleanup EXIT

# A process that has ended but was not yet reaped (a zombie) counts as ended:
# the new parent of a re-parented helper need not reap at once.
is_running() {
    local state
    state=$(awk '{ print $3 }' "/proc/$1/stat" 2> /dev/null) || return 1
    [ "$state" != "Z" ]
}

HOME="$home" XDG_CONFIG_HOME="$home/.config" "$program" > "$home/host.log" 2>&1 &
host_pid=$!

for ((tenth = 0; tenth < kStartSeconds * 10; ++tenth)); do
    helper_pid=$(pgrep -P "$host_pid" -f -- '--juce-gtkwebkitfork-child' | head -n 1 || true)
    [ -n "$helper_pid" ] && break
    is_running "$host_pid" || { echo "the standalone program ended early:"; cat "$home/host.log"; exit 1; }
    sleep 0.1
done
if [ -z "$helper_pid" ]; then
    echo "no web view helper started within $kStartSeconds s"
    exit 1
fi

sleep "$kSettleSeconds"
is_running "$helper_pid" || { echo "the helper ended before the host was killed"; exit 1; }
kill -KILL "$host_pid"
wait "$host_pid" 2> /dev/null || true
host_pid=""

for ((tenth = 0; tenth < kEndSeconds * 10; ++tenth)); do
    if ! is_running "$helper_pid"; then
        echo "helper $helper_pid ended $((tenth * 100)) ms after its host was killed"
        helper_pid=""
        exit 0
    fi
    sleep 0.1
done

echo "helper $helper_pid still runs $kEndSeconds s after its host was killed:"
ps -o pid,ppid,stat,pcpu,etime,args -p "$helper_pid" || true
exit 1
