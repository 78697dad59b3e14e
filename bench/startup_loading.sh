#!/bin/bash
# Start-up of the application against the bare overlay (bench/bare_overlay.cpp).
#
#   bench/startup_loading.sh BUILD_DIR [RUNS]
#
# First, how much of it goes to loading libraries: the time from exec to the
# failure to find a (non-existent) Qt platform plugin, which comes right
# after QApplication starts, with the number of shared libraries each loads.
#
# Then, RUNS times in turn, each program alone on a private Xvfb with
# xcompmgr and a private session bus (the application against the stand-in
# service when it is built, in a settings folder that has seen the
# onboarding): the time from launch to the first painted board and the CPU
# time of all its threads until then, as the program reports it right after
# that frame (else from schedstat, watched every 2 ms, which also counts what
# runs in the moments after the frame). It ends with the least and the
# median of each and their ratios to the bare overlay's.
set -uo pipefail
build=${1:?build directory}
runs=${2:-10}
app=$build/Ostrelle/velbo
bare=$build/bench/bare_overlay
standin=$build/tools/velbo-standin

for b in "$app" "$bare"; do
    total=0
    for _ in $(seq "$runs"); do
        s=$(date +%s%N)
        QT_QPA_PLATFORM=none-such "$b" >/dev/null 2>&1
        e=$(date +%s%N)
        total=$((total + (e - s) / 1000))
    done 2>/dev/null # the shell's word on each abort
    printf '%-14s %4d libraries  %7.1f ms to QApplication\n' "$(basename "$b")" \
        "$(ldd "$b" | wc -l)" "$(echo "$total / $runs / 1000" | bc -l)"
done

for tool in Xvfb xcompmgr dbus-daemon; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
standinPid=
stop_all() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
    pids=()
}
trap 'stop_all; [ -n "$standinPid" ] && kill "$standinPid"; rm -rf "$work"' EXIT

export VELBO_SERVICE_ROOT=http://127.0.0.1:9/none # no service: fails at once
if [ -x "$standin" ]; then
    "$standin" --port 0 >"$work/standin.out" 2>/dev/null &
    standinPid=$!
    for _ in $(seq 100); do [ -s "$work/standin.out" ] && break; sleep 0.05; done
    VELBO_SERVICE_ROOT=$(sed -n 's|^velbo-standin listening on \(http://[^ ]*\)/$|\1|p' "$work/standin.out")
fi

# CPU ns of all live threads of $1.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {print s + 0}'; }

# One launch of $1 (app or bare) on a fresh display: prints "ms-to-paint cpu-ms".
launch() {
    local fd=$work/display
    rm -f "$fd"
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$fd" 2>/dev/null &
    pids+=("$!")
    for _ in $(seq 100); do [ -s "$fd" ] && break; sleep 0.05; done
    local d=":$(cat "$fd")"
    DISPLAY=$d xcompmgr 2>/dev/null &
    pids+=("$!")
    local bus
    dbus-daemon --session --fork --print-address=1 --print-pid=1 >"$work/bus" 2>/dev/null
    bus=$(sed -n 1p "$work/bus")
    pids+=("$(sed -n 2p "$work/bus")")
    rm -rf "$work/home"
    mkdir -p "$work/home/.config"
    printf '[General]\nwelcomed=true\nloginItemDefaulted=true\n' >"$work/home/.config/velbo.conf"
    sleep 1 # the compositor is up
    local log=$work/$1.log pattern program
    : >"$log"
    if [ "$1" = app ]; then
        program=$app
        pattern='first board painted at'
    else
        program=$bare
        pattern='first-paint'
    fi
    local t0 pid cpu=0 t=0
    t0=$(date +%s%3N)
    HOME=$work/home XDG_CONFIG_HOME=$work/home/.config DISPLAY=$d QT_QPA_PLATFORM=xcb \
        DBUS_SESSION_BUS_ADDRESS=$bus QT_LOGGING_RULES="velbo.overlay.info=true" "$program" >"$log" 2>&1 &
    pid=$!
    pids+=("$pid")
    for _ in $(seq 5000); do
        if grep -q "$pattern" "$log"; then
            cpu=$(cpu_ns "$pid")
            break
        fi
        sleep 0.002
    done
    t=$(grep -o "$pattern [0-9]*" "$log" | awk '{print $NF}' | head -1)
    cpu=$((cpu / 1000000))
    local told
    for _ in $(seq 100); do
        told=$(sed -n 's/.*\(CPU ms at the first frame\|cpu-ms\) \([0-9]*\).*/\2/p' "$log" | head -1)
        [ -n "$told" ] && break
        sleep 0.02
    done
    echo "$(( ${t:-0} > 0 ? ${t:-0} - t0 : 0 )) ${told:-$cpu}"
    stop_all
}

least_median() { sort -g | awk '{v[NR] = $1} END {m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; print v[1], m}'; }

: >"$work/app.runs"
: >"$work/bare.runs"
for _ in $(seq "$runs"); do
    launch app >>"$work/app.runs"
    launch bare >>"$work/bare.runs"
done

printf 'start-up over %d runs       velbo min / median   bare min / median   ratio\n' "$runs"
for column in 1 2; do
    label=$([ $column = 1 ] && echo "launch to board ms" || echo "CPU until painted ms")
    a=$(awk -v c=$column '{print $c}' "$work/app.runs" | least_median)
    b=$(awk -v c=$column '{print $c}' "$work/bare.runs" | least_median)
    awk -v l="$label" -v am="$a" -v bm="$b" 'BEGIN {
        split(am, a, " "); split(bm, b, " ")
        printf "  %-22s %8.1f / %-8.1f %8.1f / %-8.1f %5.2f / %.2fx\n", l, a[1], a[2], b[1], b[2],
            (b[1] ? a[1] / b[1] : 0), (b[2] ? a[2] / b[2] : 0)
    }'
done
