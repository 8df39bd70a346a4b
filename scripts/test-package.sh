#!/usr/bin/env bash
# The Debian package of build/ (scripts/test.sh builds it first): what it holds, and the
# installed quelmar-cli run from it: the demo's definitions found from bin/, and with a
# program folder the user cannot write, its files written to the user's state folder.
set -euo pipefail
cd "$(dirname "$0")/.."
work=build/package-test
rm -rf "$work" build/quelmar_*.deb
mkdir -p "$work"
(cd build && cpack -G DEB >/dev/null 2>../"$work"/cpack.log) || { cat "$work/cpack.log" >&2; exit 1; }
deb=$(ls build/quelmar_*.deb)
dpkg-deb -c "$deb" | awk '{print $6}' >"$work/contents.txt"
for f in ./usr/bin/quelmar-cli ./usr/bin/quelmar-viewer ./usr/share/applications/quelmar-viewer.desktop \
         ./usr/share/icons/hicolor/scalable/apps/quelmar-viewer.svg ./usr/share/quelmar/demo/program/files.cfg \
         ./usr/share/quelmar/demo/program/datapath.txt ./usr/share/quelmar/demo/data/items.dat; do
  grep -qx "$f" "$work/contents.txt" || { echo "package: $f is missing" >&2; exit 1; }
done

# Unpacked under /tmp, which the user nobody can reach wherever this checkout lies.
root=$(mktemp -d /tmp/quelmar-package.XXXXXX)
home=$(mktemp -d /tmp/quelmar-home.XXXXXX)
trap 'chmod -R u+w "$root" 2>/dev/null; rm -rf "$root" "$home"' EXIT
chmod 755 "$root" "$home"
dpkg-deb -x "$deb" "$root"
program=$root/usr/share/quelmar/demo/program
[ "$(tr -d '\r' <"$program/datapath.txt")" = /usr/share/quelmar/demo/data ] ||
  { echo "package: datapath.txt does not name the installed demo data" >&2; exit 1; }
run() {
  if [ "$(id -u)" -eq 0 ]; then
    chown -R nobody "$home"
    runuser -u nobody -- env HOME="$home" XDG_STATE_HOME= "$@"
  else
    chmod a-w "$program"
    env HOME="$home" XDG_STATE_HOME= "$@"
  fi
}
out=$(run "$root/usr/bin/quelmar-cli" --data-path "$root/usr/share/quelmar/demo/data" check)
[ "$out" = "Syntax check: no errors found" ] || { echo "package: check gave: $out" >&2; exit 1; }
run "$root/usr/bin/quelmar-cli" --data-path "$root/usr/share/quelmar/demo/data" page 1 1 >"$work/page.html"
cmp -s "$work/page.html" "$home/.local/state/quelmar/temp.html" ||
  { echo "package: the page was not written to the user's state folder" >&2; exit 1; }
[ ! -e "$program/temp.html" ] || { echo "package: temp.html written into the installed program folder" >&2; exit 1; }
echo "package: $(basename "$deb") holds both programs, the desktop entry, the icon and the demo set; installed, it writes to the user's state folder"
