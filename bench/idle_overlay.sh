#!/bin/bash
# Idle cost and start-up of the overlay against a bare Qt overlay
# (bench/bare_overlay.cpp), each on a private Xvfb with xcompmgr, both at once
# so that the machine's load falls on both alike.
#
#   bench/idle_overlay.sh BUILD_DIR [SCENARIO] [SECONDS] [ROUNDS]
#
# SCENARIO: idle (default), standing (a test vehicle stands at the board with
# its doors open: 2 s however long SECONDS asks),
# fullscreen (the station display, the pointer still), moving (three early
# vehicles roll in, against three pictures the bare overlay moves at 60 Hz).
# SERVER=xwayland runs each on its own headless mutter with XWayland instead
# of Xvfb and xcompmgr: there the overlay follows what it draws with windows,
# and so does the bare overlay (BARE=window keeps it one window over the
# screen, which would take every click there). For SECONDS (20) after
# a settling pause it counts, per second: the program's CPU time (all its
# threads, from schedstat), its wake-ups (context switches of all its
# threads alive throughout) and the X server's wake-ups (its voluntary
# context switches). It also reports the time from launch to the first
# painted board and the resident memory at the end. With several ROUNDS (3
# for the figures we quote) it ends with the least and the median of each
# figure over the rounds and their ratios to the bare overlay's.
set -euo pipefail

build=${1:?build directory}
scenario=${2:-idle}
seconds=${3:-20}
rounds=${4:-1}
app=$build/Ostrelle/velbo
bare=$build/bench/bare_overlay
standin=$build/tools/velbo-standin
server=${SERVER:-xvfb}
bareForm=${BARE:-window}
case $server in
    xvfb) tools=(Xvfb xcompmgr) ;;
    xwayland) tools=(mutter Xwayland); bareForm=${BARE:-pieces} ;;
    *) echo "unknown server $server" >&2; exit 1 ;;
esac
for tool in "${tools[@]}" dbus-daemon "$app" "$bare"; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
standinPid=
cleanup() {
    for p in "${pids[@]}" $standinPid; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The application reads the stand-in service when it is built (else a
# service that fails at once), talks to a private session bus and finds a
# settings folder that has seen the onboarding: the board of every day.
export VELBO_SERVICE_ROOT=http://127.0.0.1:9/none
if [ -x "$standin" ]; then
    "$standin" --port 0 >"$work/standin.out" 2>/dev/null &
    standinPid=$!
    for _ in $(seq 100); do [ -s "$work/standin.out" ] && break; sleep 0.05; done
    VELBO_SERVICE_ROOT=$(sed -n 's|^velbo-standin listening on \(http://[^ ]*\)/$|\1|p' "$work/standin.out")
fi

# Starts Xvfb and xcompmgr, or mutter with XWayland; prints "display
# x-server-pid compositor-pid [authority bus-pid]". It runs in a process
# substitution, so the caller records them to stop them.
start_server() {
    local fd=$work/display.$1
    if [ "$server" = xwayland ]; then
        local runtime=$work/runtime.$1 bus
        # Nothing of the last round's session.
        rm -rf "$fd" "$runtime" "$work/mutter.$1"
        mkdir -p "$runtime" "$work/mutter.$1"
        chmod 700 "$runtime"
        dbus-daemon --session --fork --print-address=1 --print-pid=1 >"$work/mbus.$1" 2>/dev/null
        bus=$(sed -n 1p "$work/mbus.$1")
        # mutter runs the command with XWayland's display and authority.
        HOME=$work/mutter.$1 XDG_RUNTIME_DIR=$runtime DBUS_SESSION_BUS_ADDRESS=$bus \
            mutter --headless --wayland --virtual-monitor 1920x1080 --wayland-display velbo-bench -- \
            sh -c 'printf "%s %s\n" "$DISPLAY" "$XAUTHORITY" >"$0.part" && mv "$0.part" "$0"; exec tail --pid=$PPID -f /dev/null' \
            "$fd" >/dev/null 2>&1 &
        local mpid=$!
        for _ in $(seq 200); do [ -s "$fd" ] && break; sleep 0.05; done
        local d auth xw=
        read -r d auth <"$fd"
        for _ in $(seq 200); do
            xw=$(pgrep -P $mpid -x Xwayland) && break
            sleep 0.05
        done
        echo "$d ${xw:?no XWayland under mutter} $mpid $auth $(sed -n 2p "$work/mbus.$1")"
        return
    fi
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$fd" 2>/dev/null &
    local xpid=$!
    for _ in $(seq 100); do [ -s "$fd" ] && break; sleep 0.05; done
    local d=":$(cat "$fd")"
    DISPLAY=$d xcompmgr 2>/dev/null &
    echo "$d $xpid $!"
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
bareArgs=()
settle=4
after=0
case $scenario in
    idle) ;;
    # The test vehicle comes 1 s after launch, arrives 26 s later, has its
    # doors open 1.4 s after that and starts to close them 4.4 s after
    # arriving, the start-up included: measure within those 3 s.
    standing) args=(--demo); settle=29.6; seconds=2 ;;
    fullscreen) args=(--full-screen); settle=6 ;;
    # The early vehicles come 3, 4 and 5 s after launch and roll until about
    # 18 s: measure 8 s while all three move, however long SECONDS asks; late
    # frames are counted until 20 s, when they have stopped.
    moving) args=(--demo-early); bareArgs=(--moving); settle=6; seconds=8; after=6 ;;
    *) echo "unknown scenario $scenario" >&2; exit 1 ;;
esac
[ "$bareForm" = pieces ] && bareArgs+=(--pieces)

run_round() {
    local dApp xApp cApp aApp bApp dBare xBare cBare aBare bBare
    read -r dApp xApp cApp aApp bApp < <(start_server app)
    read -r dBare xBare cBare aBare bBare < <(start_server bare)
    pids+=("$xApp" "$cApp" "$xBare" "$cBare" $bApp $bBare)
    local bus
    dbus-daemon --session --fork --print-address=1 --print-pid=1 >"$work/bus" 2>/dev/null
    bus=$(sed -n 1p "$work/bus")
    pids+=("$(sed -n 2p "$work/bus")")
    sleep 1 # the compositors are up
    mkdir -p "$work/home/.config"
    # Idle means nothing moving: no vehicles come for the stand-in's departures.
    local vehicles=true
    [ "$scenario" = idle ] && vehicles=false
    printf '[General]\nwelcomed=true\nloginItemDefaulted=true\nshowsVehicles=%s\n' "$vehicles" \
        >"$work/home/.config/velbo.conf"
    local t0
    t0=$(date +%s%3N)
    HOME=$work/home XDG_CONFIG_HOME=$work/home/.config DISPLAY=$dApp XAUTHORITY=${aApp:-} QT_QPA_PLATFORM=xcb \
        DBUS_SESSION_BUS_ADDRESS=$bus QT_LOGGING_RULES="velbo.overlay.info=true;velbo.overlay.debug=true" "$app" "${args[@]}" >"$work/app.log" 2>&1 &
    local pApp=$!
    pids+=("$pApp")
    local t1
    t1=$(date +%s%3N)
    DISPLAY=$dBare XAUTHORITY=${aBare:-} DBUS_SESSION_BUS_ADDRESS=$bus QT_QPA_PLATFORM=xcb "$bare" "${bareArgs[@]}" >"$work/bare.log" 2>&1 &
    local pBare=$!
    pids+=("$pBare")
    sleep "$settle"
    local xa0 xb0 xa1 xb1 a sa b sb
    local p
    for p in $pApp $pBare $xApp $xBare $cApp $cBare; do threads $p >"$work/$p.0"; done
    xa0=$(server_wakeups $xApp); xb0=$(server_wakeups $xBare)
    sleep "$seconds"
    for p in $pApp $pBare $xApp $xBare $cApp $cBare; do threads $p >"$work/$p.1"; done
    xa1=$(server_wakeups $xApp); xb1=$(server_wakeups $xBare)
    read -r a sa < <(delta "$work/$pApp.0" "$work/$pApp.1")
    read -r b sb < <(delta "$work/$pBare.0" "$work/$pBare.1")
    # What drawing costs the X server and the compositor, CPU ns each.
    local xca xcb cca ccb
    xca=$(delta "$work/$xApp.0" "$work/$xApp.1" | cut -d' ' -f1)
    xcb=$(delta "$work/$xBare.0" "$work/$xBare.1" | cut -d' ' -f1)
    cca=$(delta "$work/$cApp.0" "$work/$cApp.1" | cut -d' ' -f1)
    ccb=$(delta "$work/$cBare.0" "$work/$cBare.1" | cut -d' ' -f1)
    # Frames held past their turn, since launch (vehicles starting and
    # stopping included).
    sleep "$after"
    local la lb
    la=$(grep -c 'late frame' "$work/app.log" || true)
    lb=$(grep -c 'late frame' "$work/bare.log" || true)
    local ra rb
    ra=$(awk '/^VmRSS/ {print $2}' /proc/$pApp/status)
    rb=$(awk '/^VmRSS/ {print $2}' /proc/$pBare/status)
    local fa fb
    fa=$(grep -o 'first board painted at [0-9]*' "$work/app.log" | awk '{print $NF}' | head -1)
    fb=$(awk '/first-paint/ {print $2; exit}' "$work/bare.log")
    awk -v s="$seconds" -v a="$a" -v b="$b" -v sa="$sa" -v sb="$sb" \
        -v xa=$((xa1 - xa0)) -v xb=$((xb1 - xb0)) -v ra="$ra" -v rb="$rb" -v fa="${fa:-0}" -v fb="${fb:-0}" -v t0="$t0" -v t1="$t1" \
        -v xca="$xca" -v xcb="$xcb" -v cca="$cca" -v ccb="$ccb" -v la="$la" -v lb="$lb" \
        -v sc="$scenario" 'BEGIN {
        printf "%-10s            %10s %10s %8s\n", sc, "velbo", "bare", "ratio"
        printf "  CPU ms/s            %10.2f %10.2f %8.2f\n", a / s / 1e6, b / s / 1e6, (b ? a / b : 0)
        printf "  wake-ups/s          %10.1f %10.1f %8.2f\n", sa / s, sb / s, (sb ? sa / sb : 0)
        printf "  X server wake-ups/s %10.1f %10.1f %8.2f\n", xa / s, xb / s, (xb ? xa / xb : 0)
        printf "  X server CPU ms/s   %10.2f %10.2f %8.2f\n", xca / s / 1e6, xcb / s / 1e6, (xcb ? xca / xcb : 0)
        printf "  compositor CPU ms/s %10.2f %10.2f %8.2f\n", cca / s / 1e6, ccb / s / 1e6, (ccb ? cca / ccb : 0)
        printf "  late frames         %10d %10d\n", la, lb
        if (fa > 0 && fb > 0)
            printf "  first paint ms      %10d %10d %8.2f\n", fa - t0, fb - t1, (fa - t0) / (fb - t1)
        printf "  resident MB         %10.1f %10.1f %8.2f\n", ra / 1024, rb / 1024, (rb ? ra / rb : 0)
    }'
    # For the summary: CPU ms/s, first paint ms, resident kB, each app and bare.
    echo "$a $b $((${fa:-0} > 0 ? ${fa:-0} - t0 : 0)) $((${fb:-0} > 0 ? ${fb:-0} - t1 : 0)) $ra $rb" >>"$work/rounds"
    for p in $pApp $pBare; do kill "$p" 2>/dev/null || true; done
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
    pids=()
    rm -rf "$work/home"
}

# The least and the median of a column of numbers.
least_median() { sort -g | awk '{v[NR] = $1} END {m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; print v[1], m}'; }

: >"$work/rounds"
for _ in $(seq "$rounds"); do run_round; done

if [ "$rounds" -gt 1 ]; then
    summary() { # label column-app column-bare scale
        local am bm
        am=$(awk -v c="$2" -v k="$4" '{print $c * k}' "$work/rounds" | least_median)
        bm=$(awk -v c="$3" -v k="$4" '{print $c * k}' "$work/rounds" | least_median)
        awk -v l="$1" -v am="$am" -v bm="$bm" 'BEGIN {
            split(am, a, " "); split(bm, b, " ")
            printf "  %-22s %8.2f / %-8.2f %8.2f / %-8.2f %5.2f / %.2fx\n", l, a[1], a[2], b[1], b[2],
                (b[1] ? a[1] / b[1] : 0), (b[2] ? a[2] / b[2] : 0)
        }'
    }
    printf '%s over %d rounds        velbo min / median   bare min / median   ratio\n' "$scenario" "$rounds"
    summary "CPU % of one core" 1 2 "$(echo "100 / $seconds / 1000000000" | bc -l)"
    summary "first paint ms" 3 4 1
    summary "resident MB" 5 6 "$(echo "1 / 1024" | bc -l)"
fi
