#!/usr/bin/env bash
# The Debian package of this build: made with cpack, unpacked into a scratch root with
# dpkg -x, and run from there. Checks its files, that its Depends name the package of every
# library the programs link, and that the programs work from the unpacked root.
#   package_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || {
  cat "$work/cpack.log" >&2
  fail "cpack"
}
deb=$(ls "$work"/out/*.deb)
root=$work/root
dpkg -x "$deb" "$root"

for f in usr/bin/orvanta usr/bin/orvanta-analyze usr/bin/orvanta-synth usr/bin/orvanta-usbcheck \
  usr/bin/simul.floraw usr/share/applications/orvanta.desktop \
  usr/share/icons/hicolor/scalable/apps/orvanta.svg usr/lib/udev/rules.d/60-orvanta-ftdi.rules \
  usr/share/doc/orvanta/README.Debian usr/share/doc/orvanta/udev-README.md; do
  [[ -f $root/$f ]] || fail "the package lacks /$f"
done
grep -q 'GROUP="plugdev"' "$root/usr/lib/udev/rules.d/60-orvanta-ftdi.rules" || fail "udev rule"
grep -q 'usermod -aG plugdev' "$root/usr/share/doc/orvanta/README.Debian" || fail "plugdev note"
grep -q '^Exec=orvanta$' "$root/usr/share/applications/orvanta.desktop" || fail "desktop entry"
(($(stat -c %s "$root/usr/bin/simul.floraw") % 16388 == 0)) || fail "bundled recording size"
dpkg-deb -I "$deb" postinst >/dev/null || fail "no postinst"

# The Debian package that holds a library file (merged /usr: try it with and without /usr).
owner_of() {
  local real candidates c
  real=$(readlink -f "$1")
  candidates=("$1" "$real" "/usr$1" "${1#/usr}" "${real#/usr}")
  for c in "${candidates[@]}"; do
    dpkg -S "$c" 2>/dev/null | head -n 1 | cut -d: -f1 && return 0
  done
  return 1
}

# Every shared library a packaged program needs comes from a package the Depends name.
ldcache=$(ldconfig -p)
depends=$(dpkg-deb -f "$deb" Depends)
for exe in "$root"/usr/bin/*; do
  file -b "$exe" | grep -q '^ELF' || continue
  for lib in $(readelf -d "$exe" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    path=$(awk -v l="$lib" '$1 == l && !found { print $NF; found = 1 }' <<<"$ldcache")
    [[ -n $path ]] || fail "$lib (needed by $(basename "$exe")) is not installed here"
    owner=$(owner_of "$path") || fail "no package holds $path"
    [[ ", $depends," == *", $owner "* || ", $depends," == *", $owner,"* ]] ||
      fail "$lib of $(basename "$exe") comes from $owner, which Depends ($depends) lacks"
  done
done

# The programs run from the scratch root.
version=$("$root/usr/bin/orvanta" --version)
[[ $version == *"$(sed -n 's/^ *project(Orvanta VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")"* ]] ||
  fail "orvanta --version says \"$version\""
"$root/usr/bin/orvanta-synth" --output "$work/small.floraw" --duration 1 >/dev/null
"$root/usr/bin/orvanta-analyze" --csv "$work/small.csv" --summary "$work/small.json" \
  "$work/small.floraw" || fail "orvanta-analyze"
(($(wc -l <"$work/small.csv") == 14)) || fail "CSV of the 13 blocks of 1 s: $(wc -l <"$work/small.csv") lines"
grep -q '"blocks": 13,' "$work/small.json" || fail "summary: $(cat "$work/small.json")"
"$root/usr/bin/orvanta-analyze" --summary "$work/simul.json" "$root/usr/bin/simul.floraw" >/dev/null ||
  fail "orvanta-analyze on the bundled recording"
echo "package $(basename "$deb") passed; Depends: $depends"
