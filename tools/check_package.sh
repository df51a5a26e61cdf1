#!/usr/bin/env bash
# Installs the built game into a temporary prefix and packs it as a .deb, unpacks that, and runs
# each copy headless for a few seconds: each must find its own content and ride. The desktop
# entry and AppStream data are validated where the validators are installed.
# Usage: tools/check_package.sh BUILD_DIR
set -euo pipefail
build="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

run_installed() {  # program, prefix it was installed under
  local bin="$1" prefix="$2" name
  name="$(basename "$prefix")"
  if ! "$bin" --headless --seconds 3 --data-dir "$tmp/data-$name" --report "$tmp/report-$name.json" \
      --verbose >"$tmp/log-$name.txt" 2>&1; then
    cat "$tmp/log-$name.txt"; echo "the program installed under $prefix failed"; return 1
  fi
  grep -q "content: $prefix/share/skarnorid/content" "$tmp/log-$name.txt" \
    || { cat "$tmp/log-$name.txt"; echo "the program under $prefix did not use its own content"; return 1; }
  python3 -c "import json,sys; r=json.load(open(sys.argv[1])); sys.exit(0 if r['frames'] >= 150 else 1)" \
    "$tmp/report-$name.json" || { echo "the program under $prefix did not run its frames"; return 1; }
  echo "installed under $prefix: rides with its own content"
}

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
run_installed "$tmp/prefix/bin/skarnorid" "$tmp/prefix"

rm -f "$build"/skarnorid_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb="$(ls "$build"/skarnorid_*.deb)"
dpkg-deb -x "$deb" "$tmp/deb"
echo "$(basename "$deb"): $(dpkg-deb -f "$deb" Depends)"
run_installed "$tmp/deb/usr/bin/skarnorid" "$tmp/deb/usr"

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$tmp/deb/usr/share/applications/"*.desktop && echo "desktop entry: valid"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$tmp/deb/usr/share/metainfo/"*.metainfo.xml >/dev/null && echo "AppStream data: valid"
fi
