#!/usr/bin/env bash
# Fails when a source file includes a header of a higher layer, when one device stack includes
# the other's headers, when a file includes a header of a higher room of its layer (or of
# another room of the same rank), or when a folder under src/ belongs to no layer or room.
#   check_layers.sh [SOURCE_ROOT]   (default: the repository's src/)
# Layers from the bottom up; a file may include headers of its own layer and of those below.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)/src}

# The helpers answer in REPLY rather than on standard output: a subshell per include line
# would make the check take seconds.
layer_rank() {
  case $1 in
    shell) REPLY=0 ;; analysis) REPLY=1 ;; recording) REPLY=2 ;; device) REPLY=3 ;; run) REPLY=4 ;;
    components) REPLY=5 ;; windows) REPLY=6 ;; app) REPLY=7 ;; *) REPLY=-1 ;;
  esac
}
# Folders of the device layer: the two stacks know nothing of each other or of the emulators.
device_part_may_include() {  # from to
  case $1:$2 in
    usb:lpt | lpt:usb | usb:emulator | lpt:emulator) return 1 ;;
    *) return 0 ;;
  esac
}

# Rooms inside a layer, from the bottom up: windows holds its files in rooms only; in run, the
# picture and sound engines of media/ sit below the measurement loop at the top of the folder.
# Rooms of equal rank know nothing of each other.
room_rank() {  # layer room
  case $1:$2 in
    windows:common) REPLY=0 ;; windows:measurement | windows:dialogs) REPLY=1 ;;
    windows:review) REPLY=2 ;; windows:main) REPLY=3 ;; windows:startup) REPLY=4 ;;
    run:media) REPLY=0 ;; run:) REPLY=1 ;;
    windows:* | run:*) REPLY=-1 ;;
    *) REPLY=0 ;;
  esac
}
# The room of a path below src/: its second folder, or empty for a file at the top of its layer.
room_of() {
  local rest=${1#*/}
  if [[ $1 == */* && $rest == */* ]]; then REPLY=${rest%%/*}; else REPLY=; fi
}

failures=0
fail() {
  echo "$1" >&2
  failures=$((failures + 1))
}

while IFS= read -r dir; do
  rel=${dir#"$root"/}
  [[ $rel == "$dir" ]] && continue
  layer=${rel%%/*}
  layer_rank "$layer"
  if [[ $REPLY -lt 0 ]] || { [[ $layer == device && $rel == */* ]] &&
    [[ ! $rel =~ ^device/(usb|lpt|emulator)$ ]]; }; then
    fail "$rel: a folder of no layer"
  elif [[ $rel == */* ]] && room_rank "$layer" "${rel#*/}" && [[ $REPLY -lt 0 ]]; then
    fail "$rel: a folder of no room"
  fi
done < <(find "$root" -mindepth 1 -type d)

while IFS= read -r file; do
  rel=${file#"$root"/}
  layer=${rel%%/*}
  layer_rank "$layer"
  rank=$REPLY
  [[ $rank -lt 0 ]] && continue
  room_of "$rel"
  part=$REPLY
  if [[ $layer == windows && -z $part ]]; then
    fail "$rel: a file outside the rooms of windows"
    continue
  fi
  room_rank "$layer" "$part"
  rank_in_layer=$REPLY
  [[ $rank_in_layer -lt 0 ]] && continue  # its folder is reported above
  while IFS=: read -r line target; do
    to_layer=${target%%/*}
    layer_rank "$to_layer"
    to_rank=$REPLY
    [[ $to_rank -lt 0 ]] && continue
    if [[ $to_rank -gt $rank ]]; then
      fail "$rel:$line: $layer includes $target of the higher layer $to_layer"
    elif [[ $to_layer == "$layer" && $layer != device ]]; then
      room_of "$target"
      to_part=$REPLY
      room_rank "$layer" "$to_part"
      to_room_rank=$REPLY
      if [[ $to_room_rank -gt $rank_in_layer ]] ||
        { [[ $to_room_rank -eq $rank_in_layer && $to_part != "$part" ]]; }; then
        fail "$rel:$line: $layer/${part:-.} includes $target of the room $layer/${to_part:-.}"
      fi
    elif [[ $layer == device && $to_layer == device && -n $part ]]; then
      room_of "$target"
      to_part=$REPLY
      if [[ -n $to_part ]] && ! device_part_may_include "$part" "$to_part"; then
        fail "$rel:$line: device/$part includes $target of device/$to_part"
      fi
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^"]+/[^"]+"' "$file" |
    sed -E 's/^([0-9]+):[^"]*"([^"]+)".*/\1:\2/')
done < <(find "$root" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.h.in' \) | sort)

if [[ $failures -gt 0 ]]; then
  echo "$failures layer violation(s)" >&2
  exit 1
fi
echo "layers: no upward include"
