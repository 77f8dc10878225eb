#!/usr/bin/env bash
# The Debian package of this build: made with cpack, unpacked into a scratch root with
# dpkg -x, and run from there. Checks its files, that its Depends name the package of every
# library the programs link, and that the programs work from the unpacked root.
#   package_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
lintian_pid= usbcheck_pid=
trap 'for p in $lintian_pid $usbcheck_pid; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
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
# The installed programs find the bundled recording in the data folder: the emulated device of
# orvanta-usbcheck sends it. The tool waits for that device in real time; it runs while the
# package is checked, and what it said is read at the end.
"$root/usr/bin/orvanta-usbcheck" --backend emulator --blocks 2 >"$work/usbcheck.txt" 2>&1 &
usbcheck_pid=$!

tools=(orvanta orvanta-analyze orvanta-synth orvanta-usbcheck)
for f in "${tools[@]/#/usr/bin/}" "${tools[@]/#/usr/share/man/man1/}" \
  usr/share/orvanta/simul.floraw usr/share/applications/orvanta.desktop \
  usr/share/mime/packages/orvanta.xml \
  usr/share/icons/hicolor/scalable/apps/orvanta.svg usr/lib/udev/rules.d/60-orvanta-ftdi.rules \
  usr/share/doc/orvanta/README.Debian usr/share/doc/orvanta/udev-README.md \
  usr/share/doc/orvanta/copyright usr/share/doc/orvanta/changelog.gz; do
  [[ $f == usr/share/man/man1/* ]] && f=$f.1.gz
  [[ -f $root/$f ]] || fail "the package lacks /$f"
done
[[ ! -e $root/usr/bin/simul.floraw ]] || fail "data in /usr/bin"
# The adapter is open to the user at the seat only, not to a group.
rule=$root/usr/lib/udev/rules.d/60-orvanta-ftdi.rules
grep -v '^#' "$rule" | grep -q 'TAG+="uaccess"' || fail "udev rule without uaccess"
! grep -v '^#' "$rule" | grep -q 'GROUP=' || fail "udev rule opens the adapter to a group"
desktop=$root/usr/share/applications/orvanta.desktop
grep -q '^Exec=orvanta %f$' "$desktop" || fail "desktop entry's Exec"
grep -q '^MimeType=application/x-orvanta-recording;$' "$desktop" || fail "desktop entry's MimeType"
grep -q 'glob pattern="\*.floraw"' "$root/usr/share/mime/packages/orvanta.xml" || fail "MIME type"
(($(stat -c %s "$root/usr/share/orvanta/simul.floraw") % 16388 == 0)) || fail "bundled recording size"
dpkg-deb -I "$deb" postinst >/dev/null || fail "no postinst"

# The man pages render, and each says what its program's --help says.
for t in "${tools[@]}"; do
  page=$(MANWIDTH=200 man -l "$root/usr/share/man/man1/$t.1.gz" 2>"$work/man.err") ||
    fail "man -l $t: $(cat "$work/man.err")"
  grep -q -- '--version' <<<"$page" || fail "the man page of $t lacks --version"
  grep -qi "$t" <<<"$page" || fail "the man page of $t does not name it"
done

# lintian: no error and no warning but those lintian_explained.txt names with the reason. It
# takes seconds: it reads the package while the checks below run, and its report is read last.
if command -v lintian >/dev/null; then
  lintian --no-tag-display-limit "$deb" >"$work/lintian.txt" 2>&1 &
  lintian_pid=$!
fi
lintian_verdict() {
  [[ -n $lintian_pid ]] || return 0
  wait "$lintian_pid" || true
  lintian_pid=
  sed -n 's/^\([a-z0-9-]*\): .*/: \1 /p' "$(dirname "$0")/lintian_explained.txt" >"$work/explained"
  grep -E '^(E|W): ' "$work/lintian.txt" | sed 's/$/ /' | grep -v -F -f "$work/explained" >"$work/lintian.bad" || true
  [[ ! -s $work/lintian.bad ]] || fail "lintian: $(cat "$work/lintian.bad")"
}

# Every shared library a packaged program needs comes from a package the Depends name.
ldcache=$(ldconfig -p)
depends=$(dpkg-deb -f "$deb" Depends)
needed=()  # "program library path", one a library a program needs
for exe in "$root"/usr/bin/*; do
  file -b "$exe" | grep -q '^ELF' || continue
  for lib in $(readelf -d "$exe" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    path=$(awk -v l="$lib" '$1 == l && !found { print $NF; found = 1 }' <<<"$ldcache")
    [[ -n $path ]] || fail "$lib (needed by $(basename "$exe")) is not installed here"
    needed+=("$(basename "$exe") $lib $path")
  done
done
# The names a library file may have in the package database (merged /usr: with and without
# /usr, the link and its target), in the order they are tried.
candidates_of() {
  local real
  real=$(readlink -f "$1")
  candidates=("$1" "$real" "/usr$1" "${1#/usr}" "${real#/usr}")
}
# One dpkg -S for all of them (it reads the whole package database every time): the package
# of each name found, as its first line says ("libc6:amd64: /lib/..." gives libc6).
declare -A owner_by_name=()
all=()
for n in "${needed[@]}"; do
  candidates_of "${n##* }"
  all+=("${candidates[@]}")
done
while IFS= read -r line; do
  name=${line##*: }
  [[ -n ${owner_by_name[$name]:-} ]] || owner_by_name[$name]=${line%%:*}
done < <(dpkg -S "${all[@]}" 2>/dev/null || true)
for n in "${needed[@]}"; do
  read -r exe lib path <<<"$n"
  owner=
  candidates_of "$path"
  for c in "${candidates[@]}"; do
    owner=${owner_by_name[$c]:-}
    [[ -n $owner ]] && break
  done
  [[ -n $owner ]] || fail "no package holds $path"
  [[ ", $depends," == *", $owner "* || ", $depends," == *", $owner,"* ]] ||
    fail "$lib of $exe comes from $owner, which Depends ($depends) lacks"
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
"$root/usr/bin/orvanta-analyze" --summary "$work/simul.json" "$root/usr/share/orvanta/simul.floraw" >/dev/null ||
  fail "orvanta-analyze on the bundled recording"
status=0
wait "$usbcheck_pid" || status=$?
usbcheck_pid=
((status == 0)) || fail "orvanta-usbcheck from the installed root: $(cat "$work/usbcheck.txt")"
grep -qF "emulated device sends: $root/usr/share/orvanta/simul.floraw" "$work/usbcheck.txt" ||
  fail "the installed programs do not find the bundled recording: $(cat "$work/usbcheck.txt")"
lintian_verdict
echo "package $(basename "$deb") passed; Depends: $depends"
