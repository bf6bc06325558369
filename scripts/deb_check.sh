#!/usr/bin/env bash
# Checks a Debian package of the engine: its files and fields, its copyright file (Debian's
# machine-readable format, read with python3-debian: Corvinet's files under GPL-3+, the Fathom
# built into the Windows programs under MIT, the text of every licence named), then (as root,
# unless --no-install is given or a corvinet package is installed already) installs it with dpkg, runs
# `/usr/games/corvinet bench` (the node total of BENCH_TOTALS), reads its manual page with man,
# finds its copyright file in /usr/share/doc/corvinet, and removes it.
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
# The long description: each line after the summary starts with one space (two would show it as
# preformatted text).
description_faults=$(dpkg-deb -f "$deb" Description 2>/dev/null | awk 'NR > 1 && !/^ [^ ]/ {n++} END {print n + 0}')
if [ "$description_faults" -eq 0 ]; then pass "description: a paragraph of text"; else fail "description: $description_faults lines not led by one space"; fi
maintainer=$(dpkg-deb -f "$deb" Maintainer 2>/dev/null)
if [[ $maintainer =~ ^[^\<\>]+\ \<[^@\ ]+@[^@\ \>]+\>$ ]]; then
  pass "maintainer: $maintainer"
else
  fail "maintainer: '$maintainer' is not 'name <address>'"
fi

# The copyright file, parsed strictly by Debian's own reader of the format.
copyright_check='
import sys
from debian import copyright
c = copyright.Copyright(sys.stdin, strict=True)
problems = []
if c.header.upstream_name != "Corvinet":
    problems.append("Upstream-Name is %r" % c.header.upstream_name)
for path, expected in (("src/main.cpp", "GPL-3+"), ("CMakeLists.txt", "GPL-3+"),
                       ("build-windows/fathom-source/fathom-1.0/src/tbprobe.c", "MIT")):
    found = c.find_files_paragraph(path)
    if found is None or found.license.synopsis != expected:
        problems.append("%s is not under %s" % (path, expected))
texts = {p.license.synopsis for p in c.all_license_paragraphs() if p.license.text.strip()}
for p in c.all_files_paragraphs():
    if not p.license.text.strip() and p.license.synopsis not in texts:
        problems.append("no text of the licence %s" % p.license.synopsis)
print("; ".join(problems) if problems else "ok")
'
copyright_result=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/corvinet/copyright 2>/dev/null |
                   /usr/bin/python3 -c "$copyright_check" 2>&1 | tail -n 1)
if [ "$copyright_result" = ok ]; then
  pass "copyright: machine-readable, Corvinet's files under GPL-3+, Fathom under MIT, every licence's text"
else
  fail "copyright: $copyright_result"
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
    if dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/corvinet/copyright 2>/dev/null |
       cmp -s - /usr/share/doc/corvinet/copyright; then
      pass "installed: /usr/share/doc/corvinet/copyright"
    else
      fail "installed: /usr/share/doc/corvinet/copyright is missing or not the package's"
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
