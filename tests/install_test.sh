#!/usr/bin/env bash
# Installs the build in $1 into a temporary prefix and checks what lands there.
set -euo pipefail
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/olmar7config bin/olmar7ctl bin/olmar7-sim share/applications/olmar7config.desktop \
         share/icons/hicolor/scalable/apps/olmar7config.svg \
         share/olmar7config/olmar7-profile.schema.json \
         share/man/man1/olmar7config.1.gz share/man/man1/olmar7ctl.1.gz share/man/man1/olmar7-sim.1.gz \
         share/doc/olmar7config/copyright share/doc/olmar7config/changelog.gz; do
  [ -e "$prefix/$f" ] || { echo "missing: $f"; exit 1; }
done
[ -x "$prefix/bin/olmar7config" ] || { echo "olmar7config is not executable"; exit 1; }
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/olmar7config.desktop"
fi
echo "1 passed, 0 failed"
