#!/usr/bin/env bash
# Makes Debian's source packages reachable with `apt-get source`: for every binary-package entry
# configured in /etc/apt (the one-line sources.list files and the deb822 .sources files), a
# matching deb-src entry (the same address, suites, components and key), then `apt-get update`.
# The Windows builds fetch Fathom's sources this way (cmake/fathom_source.cmake).
#
#   scripts/deb_src.sh
#
# Does nothing when source packages are reachable already (fathom's is looked up). Writes only
# /etc/apt/sources.list.d/corvinet-deb-src.list and corvinet-deb-src.sources; needs root for
# that. Exits 1 when the entries cannot be added.
set -euo pipefail

APT_DIR=/etc/apt
PROBE_PACKAGE=fathom
OUT_LIST=$APT_DIR/sources.list.d/corvinet-deb-src.list
OUT_SOURCES=$APT_DIR/sources.list.d/corvinet-deb-src.sources

if apt-cache showsrc "$PROBE_PACKAGE" 2>/dev/null | grep -q '^Package:'; then
  echo "deb_src: source packages are reachable already"
  exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "deb_src: no deb-src entry is configured and adding one needs root (run as root: scripts/deb_src.sh)" >&2
  exit 1
fi

one_line_files=()
[ -f "$APT_DIR/sources.list" ] && one_line_files+=("$APT_DIR/sources.list")
deb822_files=()
for file in "$APT_DIR"/sources.list.d/*.list; do
  [ -f "$file" ] && [ "$file" != "$OUT_LIST" ] && one_line_files+=("$file")
done
for file in "$APT_DIR"/sources.list.d/*.sources; do
  [ -f "$file" ] && [ "$file" != "$OUT_SOURCES" ] && deb822_files+=("$file")
done

# One-line entries: "deb [options] URI suite components" becomes "deb-src ..." alike.
list_entries=""
if [ "${#one_line_files[@]}" -gt 0 ]; then
  list_entries=$(sed -n -E 's/^[[:space:]]*deb([[:space:]]+)/deb-src\1/p' "${one_line_files[@]}")
fi
# deb822 stanzas (separated by blank lines) whose Types name deb but not deb-src, and that are
# not switched off (Enabled: no), again with Types: deb-src.
sources_entries=""
if [ "${#deb822_files[@]}" -gt 0 ]; then
  sources_entries=$(awk '
    function flush() {
      if (binary && !source && enabled) { printf "%s%s", (printed ? "\n" : ""), stanza; printed = 1 }
      stanza = ""; binary = 0; source = 0; enabled = 1
    }
    BEGIN { enabled = 1 }
    FNR == 1 && NR > 1 { flush() }
    /^[[:space:]]*$/ { flush(); next }
    /^#/ { next }
    tolower($1) == "types:" {
      for (i = 2; i <= NF; i++) { if ($i == "deb") binary = 1; if ($i == "deb-src") source = 1 }
      stanza = stanza "Types: deb-src\n"; next
    }
    tolower($1) == "enabled:" && tolower($2) == "no" { enabled = 0 }
    { stanza = stanza $0 "\n" }
    END { flush() }' "${deb822_files[@]}")
fi
if [ -z "$list_entries" ] && [ -z "$sources_entries" ]; then
  echo "deb_src: /etc/apt configures no binary-package entry to mirror" >&2
  exit 1
fi

header="# deb-src entries for the binary-package entries configured here, added by Corvinet's scripts/deb_src.sh"
if [ -n "$list_entries" ]; then printf '%s\n%s\n' "$header" "$list_entries" >"$OUT_LIST"; fi
if [ -n "$sources_entries" ]; then printf '%s\n%s\n' "$header" "$sources_entries" >"$OUT_SOURCES"; fi
echo "deb_src: added deb-src entries ($(printf '%s\n%s\n' "$list_entries" "$sources_entries" | grep -c -E '^(deb-src|Types: deb-src)') of them); apt-get update"
apt-get update -qq
if ! apt-cache showsrc "$PROBE_PACKAGE" 2>/dev/null | grep -q '^Package:'; then
  echo "deb_src: the deb-src entries are configured, but no source package of $PROBE_PACKAGE is found" >&2
  exit 1
fi
