#!/usr/bin/env bash
# Start-up benchmark: time from launching an engine to its "uciok" (median over several runs),
# for Corvinet and for a Debian-packaged engine, and the ratio of the two. Prints figures only;
# it never fails because a machine is slow.
#
#   scripts/bench_startup.sh [corvinet binary] [runs]
#
# The reference engine is ethereal-chess (or toga2); when neither is installed and the script
# runs as root it installs ethereal-chess with apt-get.
set -u

here="$(cd "$(dirname "$0")/.." && pwd)"
engine="${1:-$here/build/corvinet}"
runs="${2:-20}"

find_reference() {
    local name dir
    for name in ethereal-chess toga2; do
        for dir in /usr/games /usr/bin /usr/local/bin; do
            if [ -x "$dir/$name" ]; then echo "$dir/$name"; return 0; fi
        done
        if command -v "$name" >/dev/null 2>&1; then command -v "$name"; return 0; fi
    done
    return 1
}

# Microseconds from start to "uciok" for one run of the engine $1, in the directory $2.
time_once() {
    local program="$1" dir="$2" line t0 t1
    t0=${EPOCHREALTIME/./}
    coproc ENGINE { cd "$dir" && exec "$program" 2>/dev/null; }
    echo uci >&"${ENGINE[1]}"
    while IFS= read -r -t 30 line <&"${ENGINE[0]}"; do
        [[ $line == uciok* ]] && break
    done
    t1=${EPOCHREALTIME/./}
    echo quit >&"${ENGINE[1]}" 2>/dev/null
    wait "$ENGINE_PID" 2>/dev/null
    echo $((t1 - t0))
}

# Median in microseconds over $runs runs of the engine $1.
median_us() {
    local program="$1" dir times=() i
    dir="$(mktemp -d)"
    for ((i = 0; i < runs; i++)); do times+=("$(time_once "$program" "$dir")"); done
    rm -rf "$dir"
    printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END {
        if (NR % 2) print t[(NR + 1) / 2]; else print int((t[NR / 2] + t[NR / 2 + 1]) / 2) }'
}

ms() { awk -v us="$1" 'BEGIN { printf "%.2f", us / 1000 }'; }

if [ ! -x "$engine" ]; then
    echo "engine not found: $engine (build it first)"
    exit 0
fi

reference="$(find_reference)"
if [ -z "$reference" ] && [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
    echo "installing ethereal-chess for comparison"
    export DEBIAN_FRONTEND=noninteractive
    { apt-get update -qq && apt-get install -y -qq ethereal-chess; } >/dev/null 2>&1
    reference="$(find_reference)"
fi

ours=$(median_us "$engine")
echo "corvinet start-up to uciok: $(ms "$ours") ms (median of $runs runs)"
if [ -z "$reference" ]; then
    echo "no reference engine (ethereal-chess or toga2) available"
    exit 0
fi
theirs=$(median_us "$reference")
echo "$(basename "$reference") start-up to uciok: $(ms "$theirs") ms (median of $runs runs)"
awk -v a="$ours" -v b="$theirs" -v name="$(basename "$reference")" 'BEGIN { if (b > 0) printf "ratio corvinet / %s: %.2f\n", name, a / b }'
exit 0
