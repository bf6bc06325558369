#!/usr/bin/env bash
# Prints the x86-64 processor levels this machine has, one a line from the lowest up, from the
# flags its kernel reports (nothing on another processor).
#   scripts/host_levels.sh
set -euo pipefail
flags=" $(grep -m1 '^flags' /proc/cpuinfo | cut -d: -f2 || true) "
has_all() { for f in "$@"; do [[ $flags == *" $f "* ]] || return 1; done; }
has_all sse2 || exit 0
echo x86-64
has_all cx16 lahf_lm popcnt pni ssse3 sse4_1 sse4_2 || exit 0  # pni: SSE3
echo x86-64-v2
has_all avx avx2 bmi1 bmi2 f16c fma abm movbe xsave || exit 0
echo x86-64-v3
has_all avx512f avx512bw avx512cd avx512dq avx512vl || exit 0
echo x86-64-v4
