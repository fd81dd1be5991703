#!/usr/bin/env bash
# The standalone program's window shows the "Audio input is muted" banner
# above the editor. The page is a window of the web view's helper, embedded in
# the program's window: it must sit below the banner, filling the window's
# content area, from the first layout on. Each launch starts with a fresh
# settings folder, so that the banner shows; the geometry is read from the X
# server's window tree once it has stopped changing.
#
# Usage: standalone-web-view-below-banner.sh STANDALONE_PROGRAM [LAUNCHES]   (needs a display)
set -euo pipefail

program="$1"
launches="${2:-3}"
kStartSeconds=120 # the helper starts WebKit, which is slow on a loaded machine
kSteadySeconds=3  # a layout unchanged this long is the one the user sees

home=""
host_pid=""

cleanup() {
    [ -n "$host_pid" ] && kill -KILL "$host_pid" 2> /dev/null || true
    [ -n "$home" ] && rm -rf "$home"
    return 0
}
trap cleanup EXIT

# "windowW windowH pageX pageY pageW pageH" of the program's window and the
# largest window directly inside it, once the page's own window is embedded
# there; nothing before that.
read_layout() {
    xwininfo -root -tree 2> /dev/null | awk '
        function indent(line) { match(line, /[^ ]/); return RSTART - 1 }
        function geometry(line,    fields, n) {
            n = split(line, fields, /[ \t]+/)
            for (i = 1; i <= n; ++i)
                if (fields[i] ~ /^[0-9]+x[0-9]+[+-]-?[0-9]+[+-]-?[0-9]+$/) return fields[i]
            return ""
        }
        /"SELMO": \("SELMO" "SELMO"\)/ && indent($0) == 5 {
            g = geometry($0); split(g, p, /[x+]/)
            if (p[1] > 100) { inWindow = 1; windowW = p[1]; windowH = p[2]; best = 0; embedded = 0; next }
        }
        inWindow && indent($0) <= 5 && $0 ~ /0x/ { inWindow = 0 }
        inWindow && indent($0) == 8 && $0 ~ /0x/ {
            g = geometry($0); split(g, p, /[x+]/)
            inPage = (p[1] * p[2] > best)
            if (inPage) { best = p[1] * p[2]; page = p[3] " " p[4] " " p[1] " " p[2]; embedded = 0 }
        }
        inWindow && inPage && indent($0) == 11 && $0 ~ /0x/ { embedded = 1 }
        END { if (best > 0 && embedded) print windowW, windowH, page }'
}

for ((launch = 1; launch <= launches; ++launch)); do
    home="$(mktemp -d)"
    mkdir -p "$home/.config/Selmo"
    # A fresh update check answered from the cache: the program never reaches past the machine.
    printf '{ "lastCheck": %s, "latestVersion": "1.0.0" }\n' "$(date +%s%3N)" > "$home/.config/Selmo/update-cache.json"

    HOME="$home" XDG_CONFIG_HOME="$home/.config" "$program" > "$home/host.log" 2>&1 &
    host_pid=$!

    layout=""
    steady_since=$SECONDS
    start=$SECONDS
    while ((SECONDS - start < kStartSeconds)); do
        current="$(read_layout)"
        if [ "$current" != "$layout" ]; then
            layout="$current"
            steady_since=$SECONDS
        elif [ -n "$layout" ] && ((SECONDS - steady_since >= kSteadySeconds)); then
            break
        fi
        kill -0 "$host_pid" 2> /dev/null || { echo "the standalone program ended early:"; cat "$home/host.log"; exit 1; }
        sleep 0.2
    done
    kill -KILL "$host_pid" 2> /dev/null || true
    wait "$host_pid" 2> /dev/null || true
    host_pid=""
    rm -rf "$home"
    home=""

    if [ -z "$layout" ]; then
        echo "launch $launch: no window with an embedded page within $kStartSeconds s"
        exit 1
    fi
    read -r window_w window_h page_x page_y page_w page_h <<< "$layout"
    # The content area has the same border on the left, the right and the
    # bottom; the title bar and the banner are above it.
    border=$(((window_w - page_w) / 2))
    expected_y=$((window_h - border - page_h))
    echo "launch $launch: window ${window_w}x${window_h}, page ${page_w}x${page_h} at +${page_x}+${page_y}"
    if ((page_x != border || page_y != expected_y)); then
        echo "launch $launch: the page should be at +${border}+${expected_y}, below the banner"
        exit 1
    fi
done
echo "the page sat below the banner in all $launches launches"
