#!/usr/bin/env bash
# Builds the Debian package from the build in $1 into a temporary folder and checks it the
# way Debian does: the programs are stripped, the manual pages, the copyright file and the
# changelog are where Debian wants them, and lintian finds no error.
set -euo pipefail
build="$(cd "$1" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; echo "cpack failed"; exit 1; }
deb="$(ls "$work"/olmar7config_*.deb)"
dpkg-deb -x "$deb" "$work/root"
root="$work/root/usr"

programs=(olmar7config olmar7ctl olmar7-sim)
for p in "${programs[@]}"; do
  [ -x "$root/bin/$p" ] || { fail "usr/bin/$p is missing"; continue; }
  # A stripped program has no symbol table and no debug sections left.
  if file -b "$root/bin/$p" | grep -q 'not stripped' ||
     readelf -S "$root/bin/$p" | grep -q -e '\.debug_' -e '\.symtab'; then
    fail "usr/bin/$p is not stripped"
  fi
  page="$root/share/man/man1/$p.1.gz"
  if [ ! -f "$page" ]; then
    fail "no manual page for $p"
  elif ! gzip -t "$page" || [ -n "$(man --warnings -E UTF-8 -l -Tutf8 "$page" 2>&1 >/dev/null)" ]; then
    fail "the manual page of $p is broken"
  fi
done
doc="$root/share/doc/olmar7config"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  "$doc/copyright" 2>/dev/null || fail "no machine-readable copyright file"
[ -f "$doc/changelog.gz" ] || fail "no changelog.gz"
[ -f "$root/share/olmar7config/olmar7-profile.schema.json" ] || fail "no profile schema"

if ! command -v lintian >/dev/null; then
  fail "lintian is not installed (scripts/setup installs it)"
elif ! lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1; then
  cat "$work/lintian.log"
  fail "lintian reports errors"
fi

if [ "$failed" -gt 0 ]; then echo "$failed failed"; exit 1; fi
echo "1 passed, 0 failed"
