#!/usr/bin/env bash
# Builds the release set into dist/ and checks every file of it where it runs:
#
#   scripts/release.sh <version> [--out DIR] [--jobs N] [--tables DIR] [--no-install]
#
#   corvinet-<version>-linux-x86-64[-v2|-v3|-v4]   Linux x86-64 at each processor level
#   corvinet-<version>-windows-x86-64-v2|v3|v4.exe Windows x86-64 (MinGW-w64, statically linked,
#                                                  Fathom built in from Debian's sources)
#   corvinet-<version>-linux-armv8-a               Linux ARM64 (with Debian's libfathom1:arm64)
#   corvinet_<version>_amd64.deb                   the Debian package (x86-64-v2, /usr/games/corvinet)
#   COPYING, copyright                             the licence (GPL-3.0-or-later) and the copyright
#                                                  file (doc/copyright: Corvinet's and Fathom's)
#   SHA256SUMS                                     the SHA-256 checksum of each
#
# Each program is checked with scripts/platform_check.sh: natively, under Wine or under
# qemu-aarch64, the bench totals, perft, the tablebases (the Syzygy tables of --tables,
# tests/data/syzygy by default: verdicts, best moves and tbhits) and a UCI session against the Linux
# x86-64 build; a build
# for a level this processor lacks must refuse it in one line instead (and each Linux level must
# refuse a processor one level down, emulated by qemu-x86_64). The package is installed with dpkg,
# its `corvinet bench` run and its manual page read, and removed again (as root only, and not where
# a corvinet package is installed already; --no-install skips it). The builds stay in
# build-release/. <version> is the engine's own (the file VERSION), or it followed by -, + or ~ and
# more (1.2~rc1). Needs the packages .ci/run installs, the arm64 architecture's libfathom-dev and
# the deb-src entries for Fathom's sources (scripts/deb_src.sh adds them, as root: it is run first).
# Exits 1 when a check failed.
set -euo pipefail

usage() {
  awk 'NR > 1 && /^#/ {sub(/^# ?/, ""); print; next} NR > 1 {exit}' "$0" >&2
  exit 2
}

root=$(cd "$(dirname "$0")/.." && pwd)
version=""
out="$root/dist"
jobs=$(nproc)
install_check=1
tables=()
while [ $# -gt 0 ]; do
  case "$1" in
    --out) out=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --no-install) install_check=0; shift ;;
    --tables) tables=(--tables "$(realpath "$2")"); shift 2 ;;
    -h|--help) usage ;;
    -*) echo "release: unknown option $1" >&2; usage ;;
    *) [ -z "$version" ] || usage; version=$1; shift ;;
  esac
done
[ -n "$version" ] || usage

engine_version=$(head -n 1 "$root/VERSION")
if ! [[ $version =~ ^[0-9A-Za-z.+~-]+$ ]] ||
   { [ "$version" != "$engine_version" ] && [[ $version != "$engine_version"[-+~]* ]]; }; then
  echo "release: version '$version' is not the engine's ($engine_version, VERSION), nor it with -, + or ~ and more" >&2
  exit 2
fi

builds="$root/build-release"
mkdir -p "$out" "$builds"
out=$(cd "$out" && pwd)
rm -f "$out"/corvinet-"$version"-* "$out"/corvinet_"$version"_*.deb "$out"/SHA256SUMS "$out"/COPYING "$out"/copyright
check="$root/scripts/platform_check.sh"
mingw="$root/cmake/toolchain-mingw-w64-x86_64.cmake"
arm64="$root/cmake/toolchain-aarch64-linux-gnu.cmake"
arm64_run="qemu-aarch64 -L /usr/aarch64-linux-gnu"
export WINEDEBUG=-all
# No Mono or Gecko for a new Wine prefix: the engine needs neither, and their set-up would be asked for.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree=;mshtml=}
export WINEPREFIX=${WINEPREFIX:-$builds/wine}

results=()   # "file|size|result" for the summary
failures=0
note() { results+=("$1|$(stat -c %s "$out/$1" 2>/dev/null || echo -)|$2"); }

# The processor levels this machine has, from the flags its kernel reports.
levels_here=$("$root/scripts/host_levels.sh")
has_level() { grep -qx "$1" <<<"$levels_here"; }
# A processor that qemu-x86_64 emulates one level below each level.
declare -A LEVEL_BELOW_CPU=([x86-64-v2]=qemu64 [x86-64-v3]=Nehalem [x86-64-v4]=Haswell)

# build NAME [cmake arguments...]: configures and builds the engine and the tools in build-release/NAME.
build() {
  local name=$1
  shift
  echo "== build $name"
  cmake -S "$root" -B "$builds/$name" -DCMAKE_BUILD_TYPE=Release -DCORVINET_TESTS=OFF "$@" >"$builds/$name.configure.log" 2>&1 ||
    { cat "$builds/$name.configure.log"; exit 1; }
  cmake --build "$builds/$name" -j "$jobs" --target corvinet corvinet-tools >"$builds/$name.build.log" 2>&1 ||
    { tail -n 40 "$builds/$name.build.log"; exit 1; }
}

# ship BUILD PROGRAM FILE STRIP: the stripped program as dist/FILE.
ship() {
  cp "$builds/$1/$2" "$out/$3"
  "$4" "$out/$3"
}

# run_check FILE ARGS...: platform_check.sh with ARGS, its result noted for FILE.
run_check() {
  local file=$1
  shift
  if "$check" "$@"; then
    note "$file" ok
  else
    note "$file" FAILED
    failures=$((failures + 1))
  fi
}

# ---- Linux x86-64 at each level; the baseline build is every check's reference.
linux_static="-static-libstdc++ -static-libgcc"
for level in x86-64 x86-64-v2 x86-64-v3 x86-64-v4; do
  build "linux-$level" -DCORVINET_ARCH="$level" -DCMAKE_EXE_LINKER_FLAGS="$linux_static"
  ship "linux-$level" corvinet "corvinet-$version-linux-$level" strip
done
ref_engine="$builds/linux-x86-64/corvinet"
ref_tools="$builds/linux-x86-64/corvinet-tools"
for level in x86-64 x86-64-v2 x86-64-v3 x86-64-v4; do
  file="corvinet-$version-linux-$level"
  dir="$builds/linux-$level"
  if has_level "$level"; then
    run_check "$file" --name "$file" --syzygy yes "${tables[@]}" "$out/$file" "$dir/corvinet-tools" "$ref_engine" "$ref_tools"
  else
    run_check "$file" --name "$file" --refusal "$level" "$out/$file"
  fi
  if [ "$level" != x86-64 ] && command -v qemu-x86_64 >/dev/null; then
    run_check "$file" --name "$file-under-${LEVEL_BELOW_CPU[$level]}" --refusal "$level" \
      --run "qemu-x86_64 -cpu ${LEVEL_BELOW_CPU[$level]}" "$out/$file"
  fi
done

# ---- Windows x86-64, with Fathom built from Debian's sources (fetched once for every level)
"$root/scripts/deb_src.sh" || { echo "release: the Windows builds need Fathom's sources through apt-get source" >&2; exit 1; }
for level in x86-64-v2 x86-64-v3 x86-64-v4; do
  build "windows-$level" -DCMAKE_TOOLCHAIN_FILE="$mingw" -DCORVINET_ARCH="$level" \
    -DCORVINET_FATHOM_DOWNLOAD_DIR="$builds/fathom-source"
  file="corvinet-$version-windows-$level.exe"
  ship "windows-$level" corvinet.exe "$file" x86_64-w64-mingw32-strip
  dir="$builds/windows-$level"
  if has_level "$level"; then
    run_check "$file" --name "$file" --syzygy yes "${tables[@]}" --run wine "$out/$file" "$dir/corvinet-tools.exe" \
      "$ref_engine" "$ref_tools"
  else
    run_check "$file" --name "$file" --refusal "$level" --run wine "$out/$file"
  fi
done

# ---- Linux ARM64, with Debian's libfathom-dev:arm64
build linux-armv8-a -DCMAKE_TOOLCHAIN_FILE="$arm64" -DCORVINET_ARCH=armv8-a -DCMAKE_EXE_LINKER_FLAGS="$linux_static"
file="corvinet-$version-linux-armv8-a"
ship linux-armv8-a corvinet "$file" aarch64-linux-gnu-strip
run_check "$file" --name "$file" --syzygy yes "${tables[@]}" --run "$arm64_run" "$out/$file" \
  "$builds/linux-armv8-a/corvinet-tools" "$ref_engine" "$ref_tools"

# ---- The Debian package
echo "== build deb"
deb_dir="$builds/deb"
cmake -S "$root" -B "$deb_dir" -DCMAKE_BUILD_TYPE=Release -DCORVINET_TESTS=OFF -DCORVINET_ARCH=x86-64-v2 \
  -DCORVINET_INSTALL_BINDIR=games -DCORVINET_PACKAGE_VERSION="$version" >"$builds/deb.configure.log" 2>&1 || { cat "$builds/deb.configure.log"; exit 1; }
cmake --build "$deb_dir" -j "$jobs" >"$builds/deb.build.log" 2>&1 || { tail -n 40 "$builds/deb.build.log"; exit 1; }
(cd "$deb_dir" && cpack -G DEB >"$builds/deb.cpack.log" 2>&1) || { cat "$builds/deb.cpack.log"; exit 1; }
deb_arch=$(dpkg --print-architecture)
deb="corvinet_${version}_${deb_arch}.deb"
cp "$deb_dir/$deb" "$out/$deb"
"$root/scripts/deb_check.sh" $([ "$install_check" -eq 1 ] || echo --no-install) "$out/$deb" && note "$deb" ok ||
  { note "$deb" FAILED; failures=$((failures + 1)); }

# ---- Checksums and the summary
# ---- The licence and the copyright file, which go with every program (the Windows ones hold Fathom)
cp "$root/COPYING" "$out/COPYING"
cp "$root/doc/copyright" "$out/copyright"
(cd "$out" && sha256sum corvinet-"$version"-* "corvinet_${version}_${deb_arch}.deb" COPYING copyright >SHA256SUMS)
echo
echo "== dist: $out (processor levels here: $(echo $levels_here))"
printf '%-44s %10s  %s\n' file bytes checks
declare -A shown=()
for entry in "${results[@]}"; do
  IFS='|' read -r file size result <<<"$entry"
  key="$file"
  if [ -n "${shown[$key]:-}" ]; then
    [ "$result" = ok ] || shown[$key]=FAILED
  else
    shown[$key]=$result
  fi
done
for entry in "${results[@]}"; do
  IFS='|' read -r file size result <<<"$entry"
  [ -n "${shown[$file]:-}" ] || continue
  printf '%-44s %10s  %s\n' "$file" "$size" "${shown[$file]}"
  unset "shown[$file]"
done
for file in COPYING copyright SHA256SUMS; do printf '%-44s %10s\n' "$file" "$(stat -c %s "$out/$file")"; done
echo "release $version: $failures failed checks"
[ "$failures" -eq 0 ]
