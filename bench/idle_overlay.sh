#!/bin/bash
# Idle cost and start-up of the overlay against a bare Qt overlay
# (bench/bare_overlay.cpp), each on a private Xvfb with xcompmgr, both at once
# so that the machine's load falls on both alike.
#
#   bench/idle_overlay.sh BUILD_DIR [SCENARIO] [SECONDS] [ROUNDS]
#
# SCENARIO: idle (default), standing (a test vehicle stands at the board with
# its doors open: 2 s however long SECONDS asks),
# fullscreen (the station display, the pointer still). For SECONDS (20) after
# a settling pause it counts, per second: the program's CPU time (all its
# threads, from schedstat), its wake-ups (context switches of all its
# threads alive throughout) and the X server's wake-ups (its voluntary
# context switches). It
# also reports the time from launch to the first painted board.
set -euo pipefail

build=${1:?build directory}
scenario=${2:-idle}
seconds=${3:-20}
rounds=${4:-1}
app=$build/Ostrelle/velbo
bare=$build/bench/bare_overlay
for tool in Xvfb xcompmgr "$app" "$bare"; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Starts Xvfb and xcompmgr; prints "display xvfb-pid".
start_server() {
    local fd=$work/display.$1
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$fd" 2>/dev/null &
    local xpid=$!
    pids+=("$xpid")
    for _ in $(seq 100); do [ -s "$fd" ] && break; sleep 0.05; done
    local d=":$(cat "$fd")"
    DISPLAY=$d xcompmgr 2>/dev/null &
    pids+=("$!")
    echo "$d $xpid"
}

# One line per thread of $1: id, CPU time (ns, schedstat), context switches.
threads() {
    local t run v
    for t in /proc/"$1"/task/*; do
        read -r run _ _ <"$t/schedstat" 2>/dev/null || continue
        v=$(awk '/ctxt_switches/ {s += $2} END {print s}' "$t/status" 2>/dev/null) || continue
        echo "${t##*/} $run ${v:-0}"
    done | sort
}

# CPU ns and context switches between two snapshots, over the threads in
# both (a thread that ended meanwhile takes its counts with it).
delta() { join "$1" "$2" | awk '{c += $4 - $2; w += $5 - $3} END {print c + 0, w + 0}'; }

server_wakeups() { awk '/^voluntary_ctxt_switches/ {print $2}' /proc/"$1"/status; }

args=()
settle=4
case $scenario in
    idle) ;;
    # The test vehicle comes 1 s after launch, arrives 26 s later, has its
    # doors open 1.4 s after that and starts to close them 4.4 s after
    # arriving, the start-up included: measure within those 3 s.
    standing) args=(--demo); settle=29.6; seconds=2 ;;
    fullscreen) args=(--full-screen); settle=6 ;;
    *) echo "unknown scenario $scenario" >&2; exit 1 ;;
esac

run_round() {
    read -r dApp xApp < <(start_server app)
    read -r dBare xBare < <(start_server bare)
    sleep 1 # the compositors are up
    mkdir -p "$work/home"
    local t0
    t0=$(date +%s%3N)
    HOME=$work/home XDG_CONFIG_HOME=$work/home/.config DISPLAY=$dApp QT_QPA_PLATFORM=xcb \
        QT_LOGGING_RULES="velbo.overlay.info=true" "$app" "${args[@]}" >"$work/app.log" 2>&1 &
    local pApp=$!
    pids+=("$pApp")
    local t1
    t1=$(date +%s%3N)
    DISPLAY=$dBare QT_QPA_PLATFORM=xcb "$bare" >"$work/bare.log" 2>&1 &
    local pBare=$!
    pids+=("$pBare")
    sleep "$settle"
    local xa0 xb0 xa1 xb1 a sa b sb
    threads $pApp >"$work/app.0"; threads $pBare >"$work/bare.0"
    xa0=$(server_wakeups $xApp); xb0=$(server_wakeups $xBare)
    sleep "$seconds"
    threads $pApp >"$work/app.1"; threads $pBare >"$work/bare.1"
    xa1=$(server_wakeups $xApp); xb1=$(server_wakeups $xBare)
    read -r a sa < <(delta "$work/app.0" "$work/app.1")
    read -r b sb < <(delta "$work/bare.0" "$work/bare.1")
    local fa fb
    fa=$(grep -o 'first board painted at [0-9]*' "$work/app.log" | awk '{print $NF}' | head -1)
    fb=$(awk '/first-paint/ {print $2; exit}' "$work/bare.log")
    awk -v s="$seconds" -v a="$a" -v b="$b" -v sa="$sa" -v sb="$sb" \
        -v xa=$((xa1 - xa0)) -v xb=$((xb1 - xb0)) -v fa="${fa:-0}" -v fb="${fb:-0}" -v t0="$t0" -v t1="$t1" \
        -v sc="$scenario" 'BEGIN {
        printf "%-10s            %10s %10s %8s\n", sc, "velbo", "bare", "ratio"
        printf "  CPU ms/s            %10.2f %10.2f %8.2f\n", a / s / 1e6, b / s / 1e6, (b ? a / b : 0)
        printf "  wake-ups/s          %10.1f %10.1f %8.2f\n", sa / s, sb / s, (sb ? sa / sb : 0)
        printf "  X server wake-ups/s %10.1f %10.1f %8.2f\n", xa / s, xb / s, (xb ? xa / xb : 0)
        if (fa > 0 && fb > 0)
            printf "  first paint ms      %10d %10d %8.2f\n", fa - t0, fb - t1, (fa - t0) / (fb - t1)
    }'
    for p in $pApp $pBare; do kill "$p" 2>/dev/null || true; done
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    pids=()
    rm -rf "$work/home"
}

for _ in $(seq "$rounds"); do run_round; done
