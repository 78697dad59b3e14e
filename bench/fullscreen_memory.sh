#!/bin/bash
# Resident memory of the overlay while the station display is entered over the
# session bus, as another program or a user's script would do, and left with
# the Escape key, with vehicles on stage. Runs the real program against the
# stand-in service on a private Xvfb and a private session bus, with settings
# of its own (the welcome already seen).
#
#   bench/fullscreen_memory.sh BUILD_DIR [PAIRS] [DEMO_EVERY] [FLAGS]
#
# PAIRS (240): how many times full screen is entered and left. The bus's
# ActivateAction("full-screen") enters it (asked again, it stays), and the
# Escape key, sent with xdotool to the window that full screen made active,
# leaves it. DEMO_EVERY (0: never): every this many pairs the "demo-early"
# action, sent while in full screen, sends three more early vehicles. FLAGS
# ("--demo --demo-early"): the program's own flags, which put vehicles on stage
# before the first pair. Set COMPOSITOR=1 to run xcompmgr, WM=openbox (or any
# window manager) to run one, NO_TOGGLE=1 to make a call to the bus itself
# instead of each pair (the same pace and vehicles without full screen).
#
# Checks once that full screen is entered and left (the overlay takes clicks
# only in full screen), then prints the resident memory (VmRSS) at the start,
# every 40 pairs, at the end and after 20 s without calls.
set -euo pipefail

build=${1:?build directory}
pairs=${2:-240}
demoEvery=${3:-0}
flags=${4:---demo --demo-early}
app=$build/Ostrelle/velbo
standin=$build/tools/velbo-standin
for tool in Xvfb dbus-daemon gdbus xdotool "$app" "$standin"; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
    # Newest first: the program before the display and bus it uses.
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

await() {
    local file=$1 pattern=$2
    for _ in $(seq 100); do
        grep -q "$pattern" "$file" 2>/dev/null && return 0
        sleep 0.1
    done
    echo "did not start: $file" >&2
    exit 1
}

"$standin" --port 0 >"$work/standin.out" 2>"$work/standin.err" &
pids+=($!)
await "$work/standin.out" "listening on"
port=$(sed -n 's|.*http://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' "$work/standin.out" | head -n1)

Xvfb -displayfd 3 -screen 0 1440x900x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.err" &
pids+=($!)
await "$work/display" "[0-9]"
DISPLAY=":$(head -n1 "$work/display")"
export DISPLAY
if [ -n "${WM:-}" ]; then
    "$WM" >/dev/null 2>&1 &
    pids+=($!)
fi
if [ -n "${COMPOSITOR:-}" ]; then
    xcompmgr >/dev/null 2>&1 &
    pids+=($!)
fi
dbus-daemon --session --nofork --print-address=4 4>"$work/bus" >/dev/null 2>&1 &
pids+=($!)
await "$work/bus" "unix"
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus")
export DBUS_SESSION_BUS_ADDRESS

export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME"
printf '[General]\nwelcomed=true\nloginItemDefaulted=true\n' >"$XDG_CONFIG_HOME/velbo.conf"
export VELBO_SERVICE_ROOT="http://127.0.0.1:$port"

# shellcheck disable=SC2086 # the flags are words
"$app" $flags >"$work/velbo.log" 2>&1 &
pid=$!
pids+=("$pid")

# The program's bus name, once it holds one.
name=
for _ in $(seq 300); do
    name=$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.ListNames | grep -o "'app\.velbo[^']*'" | tr -d "'" | head -n1 || true)
    [ -n "$name" ] && break
    sleep 0.1
done
[ -n "$name" ] || { echo "the program took no bus name" >&2; exit 1; }
path=/$(echo "$name" | tr . / | tr - _)
# The demo flags' vehicles are on stage after a few seconds.
sleep 6

rss() { awk '/^VmRSS/ { print $2 }' "/proc/$pid/status"; }
action() {
    gdbus call --session --dest "$name" --object-path "$path" \
        --method org.freedesktop.Application.ActivateAction "$1" '[]' '{}' >/dev/null
}

# The key reaches the program through the X server and the bus call through
# the bus, in no set order: a pause lets Escape land before the next entry.
leave() {
    xdotool key Escape
    sleep 0.1
}

# The window under a screen corner: the overlay's only while it takes clicks,
# which it does in full screen alone.
under() { xdotool mousemove 3 3 getmouselocation --shell | sed -n 's/^WINDOW=//p'; }
if [ -z "${NO_TOGGLE:-}" ]; then
    action full-screen
    sleep 0.3
    entered=$(under)
    leave
    sleep 0.3
    left=$(under)
    echo "under the pointer: window $entered in full screen, $left after leaving"
    if [ "$entered" = "$left" ]; then
        echo "full screen did not switch: window $entered under the pointer throughout" >&2
        exit 1
    fi
fi

echo "start: RSS $(rss) kB"
for i in $(seq "$pairs"); do
    demo=
    if [ "$demoEvery" -gt 0 ] && [ $((i % demoEvery)) -eq 0 ]; then
        demo=1
    fi
    if [ -n "${NO_TOGGLE:-}" ]; then
        gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
            --method org.freedesktop.DBus.GetId >/dev/null
        [ -n "$demo" ] && action demo-early
        sleep 0.1
    else
        action full-screen
        # Sent in full screen, the early vehicles are drawn for it.
        [ -n "$demo" ] && action demo-early
        leave
    fi
    if [ $((i % 40)) -eq 0 ]; then
        echo "pairs $i: RSS $(rss) kB"
    fi
done
echo "end: RSS $(rss) kB"
sleep 20
echo "after 20 s idle: RSS $(rss) kB"
