#!/usr/bin/env bash
# Speed benchmark (not a test): the trainer's positions per second and its validation loss per
# epoch. Trains a net on a data file (a copy of part of a generation's data will do) in a
# temporary folder and prints the trainer's line for each epoch (train and validation loss, time,
# positions per second) and its peak memory, then positions per second of processor time over the
# whole run: a loaded machine gives the trainer less than its threads, and its positions per
# second fall with it.
#
#   scripts/bench_train.sh DATA [epochs] [threads] [batch] [train arguments...]
#     (defaults 5, 2 and 16384; needs build/corvinet-tools); further arguments go to the trainer,
#     e.g. --hidden 512 --features mirrored-king4 for a net of another shape
set -euo pipefail
cd "$(dirname "$0")/.."

data="${1:?usage: scripts/bench_train.sh DATA [epochs] [threads] [batch]}"
epochs="${2:-5}"
threads="${3:-2}"
batch="${4:-16384}"
tools="${CORVINET_TOOLS:-build/corvinet-tools}"

if [ ! -x "$tools" ]; then
  echo "missing $tools: build first (cmake --build build --target corvinet-tools)" >&2
  exit 1
fi

runs="$(mktemp -d)"
trap 'rm -rf "$runs"' EXIT
echo "train on $data: $epochs epochs, $threads threads, batch $batch (machine: $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg))"
TIMEFORMAT='%R %U %S'
{ time "$tools" train --data "$data" --out "$runs/net.nnue" --epochs "$epochs" --threads "$threads" --batch "$batch" \
    "${@:5}" >"$runs/summary" 2>"$runs/progress"; } 2>"$runs/time"
grep -E 'validation loss before|epoch [0-9]+/[0-9]+ done' "$runs/progress"
grep -E '^(settings|data|memory|export check|  the engine)' "$runs/summary"
# "data: G games (V for validation), P positions, K kept: T training, W validation"
training="$(sed -n 's/^data: .* kept: \([0-9]*\) training.*/\1/p' "$runs/summary")"
read -r wall user system <"$runs/time"
awk -v t="$training" -v e="$epochs" -v wall="$wall" -v user="$user" -v sys="$system" 'BEGIN {
  cpu = user + sys
  printf "whole run (loading and checks included): %.1f s wall, %.1f s processor (%.0f%% of one core); %.0f positions per processor second\n",
         wall, cpu, (wall > 0 ? 100 * cpu / wall : 0), (cpu > 0 ? t * e / cpu : 0)
}'
