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

# Microseconds from start to "uciok" for one run of the engine $1, in the directory $2;
# nothing when the engine gave no "uciok".
time_once() {
    local program="$1" dir="$2" line t0 t1 ok=0
    t0=${EPOCHREALTIME/./}
    coproc ENGINE { cd "$dir" && exec "$program" 2>/dev/null; }
    local to="${ENGINE[1]:-}" from="${ENGINE[0]:-}" pid="${ENGINE_PID:-}"
    if [ -n "$to" ] && [ -n "$from" ]; then
        echo uci 2>/dev/null >&"$to"
        while IFS= read -r -t 30 line <&"$from"; do
            if [[ $line == uciok* ]]; then ok=1; break; fi
        done
        t1=${EPOCHREALTIME/./}
        echo quit 2>/dev/null >&"$to"
    fi
    [ -n "$pid" ] && wait "$pid" 2>/dev/null
    if [ "$ok" = 1 ]; then echo $((t1 - t0)); fi
}

# Median in microseconds over $runs runs of the engine $1.
median_us() {
    local program="$1" dir times=() i
    dir="$(mktemp -d)"
    for ((i = 0; i < runs; i++)); do times+=("$(time_once "$program" "$dir")"); done
    rm -rf "$dir"
    printf '%s\n' "${times[@]}" | grep . | sort -n | awk '{ t[NR] = $1 } END {
        if (NR == 0) exit; if (NR % 2) print t[(NR + 1) / 2]; else print int((t[NR / 2] + t[NR / 2 + 1]) / 2) }'
}

ms() { awk -v us="$1" 'BEGIN { printf "%.2f", us / 1000 }'; }

if [ ! -x "$engine" ]; then
    echo "engine not found: $engine (build it first)"
    exit 0
fi
engine="$(cd "$(dirname "$engine")" && pwd)/$(basename "$engine")"

reference="$(find_reference)"
if [ -z "$reference" ] && [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
    echo "installing ethereal-chess for comparison"
    export DEBIAN_FRONTEND=noninteractive
    { apt-get update -qq && apt-get install -y -qq ethereal-chess; } >/dev/null 2>&1
    reference="$(find_reference)"
fi

ours=$(median_us "$engine")
if [ -z "$ours" ]; then
    echo "corvinet gave no uciok"
    exit 0
fi
echo "corvinet start-up to uciok: $(ms "$ours") ms (median of $runs runs)"
if [ -z "$reference" ]; then
    echo "no reference engine (ethereal-chess or toga2) available"
    exit 0
fi
theirs=$(median_us "$reference")
if [ -z "$theirs" ]; then
    echo "$(basename "$reference") gave no uciok"
    exit 0
fi
echo "$(basename "$reference") start-up to uciok: $(ms "$theirs") ms (median of $runs runs)"
awk -v a="$ours" -v b="$theirs" -v name="$(basename "$reference")" 'BEGIN { if (b > 0) printf "ratio corvinet / %s: %.2f\n", name, a / b }'
exit 0
