#!/usr/bin/env bash
# Checks a Debian package of the engine: its files and fields, then (as root, unless --no-install
# is given or a corvinet package is installed already) installs it with dpkg, runs
# `/usr/games/corvinet bench` (the node total of BENCH_TOTALS), reads its manual page with man, and
# removes it.
#
#   scripts/deb_check.sh [--no-install] corvinet_<version>_<arch>.deb
#
# Prints a line per check and closes with "deb: <n> passed, <n> failed"; exits 1 when one failed.
set -uo pipefail

ENGINE_BENCH_TOTAL=$("$(dirname "$0")/bench_total.sh" bench) || exit 2
install_check=1
if [ "${1:-}" = --no-install ]; then install_check=0; shift; fi
[ $# -eq 1 ] || { awk 'NR > 1 && /^#/ {sub(/^# ?/, ""); print; next} NR > 1 {exit}' "$0" >&2; exit 2; }
deb=$(realpath "$1")

passed=0
failed=0
pass() { echo "ok: $*"; passed=$((passed + 1)); }
fail() { echo "FAILED: $*"; failed=$((failed + 1)); }

contents=$(dpkg-deb -c "$deb" 2>/dev/null | awk '{print $6}')
missing=""
for path in ./usr/games/corvinet ./usr/share/man/man6/corvinet.6.gz ./usr/share/doc/corvinet/copyright; do
  grep -qx -- "$path" <<<"$contents" || missing+=" $path"
done
if [ -z "$missing" ]; then pass "files: /usr/games/corvinet, its manual page and copyright"; else fail "files missing:$missing"; fi
package=$(dpkg-deb -f "$deb" Package 2>/dev/null)
section=$(dpkg-deb -f "$deb" Section 2>/dev/null)
depends=$(dpkg-deb -f "$deb" Depends 2>/dev/null)
if [ "$package" = corvinet ] && [ "$section" = games ] && [[ $depends == *libc6* ]]; then
  pass "fields: package $package, section $section, depends $depends"
else
  fail "fields: package '$package', section '$section', depends '$depends'"
fi
man_text=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/man/man6/corvinet.6.gz 2>/dev/null | gzip -dc 2>/dev/null)
if [[ $man_text == *".SH OPTIONS"* && $man_text == *".SH FILES"* && $man_text == *".SH EXAMPLES"* ]]; then
  pass "manual page: options, files and examples"
else
  fail "manual page: a section is missing"
fi

if [ "$install_check" -eq 0 ]; then
  echo "install: skipped (--no-install)"
elif [ "$(id -u)" -ne 0 ]; then
  echo "install: skipped (not root)"
elif dpkg -s corvinet >/dev/null 2>&1; then
  echo "install: skipped (a corvinet package is installed already)"
else
  if dpkg -i "$deb" >/dev/null 2>&1; then
    work=$(mktemp -d)
    total=$(cd "$work" && timeout 300 /usr/games/corvinet bench 2>/dev/null | tail -n 1 | awk '{print $1}')
    if [ "$total" = "$ENGINE_BENCH_TOTAL" ]; then pass "installed: /usr/games/corvinet bench: $total nodes"; else fail "installed: corvinet bench gave '$total' nodes"; fi
    if command -v man >/dev/null; then
      if MANWIDTH=80 man 6 corvinet 2>/dev/null | grep -q 'corvinet bench'; then pass "installed: man 6 corvinet"; else fail "installed: man 6 corvinet shows no page"; fi
    fi
    rm -rf "$work"
    dpkg -r corvinet >/dev/null 2>&1 || fail "dpkg -r corvinet"
    [ ! -e /usr/games/corvinet ] || fail "/usr/games/corvinet is left after dpkg -r"
  else
    fail "dpkg -i $deb"
  fi
fi
echo "deb: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
