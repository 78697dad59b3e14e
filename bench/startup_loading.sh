#!/bin/bash
# How much of the start-up goes to loading libraries: the time from exec to
# the failure to find a (non-existent) Qt platform plugin, which comes right
# after QApplication starts, for the application and the bare overlay, with
# the number of shared libraries each loads.
#
#   bench/startup_loading.sh BUILD_DIR [RUNS]
set -uo pipefail
build=${1:?build directory}
runs=${2:-10}
for b in "$build/Ostrelle/velbo" "$build/bench/bare_overlay"; do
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
