#!/usr/bin/env bash
# Writes the analyser's outputs for a fixed set of recordings and option sets into a folder,
# so two builds can be compared byte for byte:
#   write_outputs.sh BIN_DIR OUT_DIR        (BIN_DIR holds orvanta-analyze, orvanta-synth, simul.floraw)
#   write_outputs.sh --compare DIR_A DIR_B  (exit 1 and the differing files when they differ;
#                                            DIR_A the older build's, see below)
set -euo pipefail

# The comparison: every file of DIR_A must be in DIR_B with the same bytes. Two additions of
# later builds are allowed: files only in DIR_B (option sets added since; listed), and the keys
# "evaluation" and "flags" that a JSON summary of DIR_B ends with where DIR_A's has none (the
# summary is compared without them, so every value DIR_A had must still be there unchanged).
if [[ ${1:-} == --compare ]]; then
  a=$2 b=$3
  # A summary without its last keys "evaluation" and "flags": the key before them ends the
  # object again, without the comma.
  without_evaluation_keys() {
    sed -E '/^  "(evaluation|flags)": /d' "$1" | sed -z 's/,\n}\n$/\n}\n/'
  }
  differ=0 same=0
  while IFS= read -r -d '' fa; do
    rel=${fa#"$a"/}
    fb=$b/$rel
    if [[ ! -f $fb ]]; then
      echo "only in $a: $rel"
      differ=1
    elif cmp -s "$fa" "$fb"; then
      same=$((same + 1))
    elif [[ $rel == *.json ]] && ! grep -q '^  "flags": ' "$fa" &&
      cmp -s "$fa" <(without_evaluation_keys "$fb"); then
      same=$((same + 1))
    else
      echo "Files $fa and $fb differ"
      differ=1
    fi
  done < <(find "$a" -type f -print0 | sort -z)
  added=$(cd "$b" && find . -type f | sed 's|^\./||' | sort | while IFS= read -r rel; do
    [[ -e $a/$rel ]] || echo "$rel"
  done)
  if [[ $differ == 1 ]]; then
    echo "outputs differ" >&2
    exit 1
  fi
  echo "outputs identical: $same files"
  [[ -n $added ]] && echo "only in $b (new, not compared): $(echo "$added" | wc -l) files:" $added
  exit 0
fi

bin=$(cd "$1" && pwd)
out=$2
[[ -e $out ]] && { echo "write_outputs.sh: $out exists; give a new folder" >&2; exit 2; }
mkdir -p "$out/rec"
# The CSV and JSON are compared in the names and formatting of earlier builds (--columns
# legacy); the default names with units are tested by the analyser's own tests.
analyze() { "$bin/orvanta-analyze" --columns legacy "$@"; }
synth=$bin/orvanta-synth

# Recordings: the bundled one and synthetic ones covering both directions, a blunt and a
# plug profile, reverse flow, low SNR and two sample rates.
cp "$bin/simul.floraw" "$out/rec/bundled.floraw"
"$synth" -o "$out/rec/pulsatile.floraw" --duration 12 --seed 3
"$synth" -o "$out/rec/plug_reverse_12k5.floraw" --samplerate 12500 --profile plug --reverse 600 \
  --duration 10 --seed 5
"$synth" -o "$out/rec/away_blunt.floraw" --direction -1 --profile power-law --exponent 7 \
  --snr 5 --duration 10 --seed 7
"$synth" -o "$out/rec/constant_6k25.floraw" --samplerate 6250 --waveform constant --fmax-sys 2000 \
  --duration 8 --seed 9

option_sets=(
  "default|"
  "edge_fine|--fmax-method edge --trace fine"
  "edge_block|--fmax-method edge"
  "method0|--method 0"
  "method2_mirror_norm|--method 2 --delete-mirror --normfft"
  "params|--angle 30 --diameter 4 --smooth 4 --minifreq 100 --intensity-limit 5 --window-seconds 4"
  "robust|--evaluation robust"
  "robust_wall200_block|--evaluation robust --wall-filter 200 --trace block"
  "wall_filter|--wall-filter 100"
)

for rec in "$out"/rec/*.floraw; do
  name=$(basename "$rec" .floraw)
  rate=25000
  case $name in *12k5*) rate=12500 ;; *6k25*) rate=6250 ;; esac
  for set in "${option_sets[@]}"; do
    tag=${set%%|*}
    read -r -a opts <<<"${set#*|}"
    analyze --samplerate "$rate" "${opts[@]}" --csv "$out/$name.$tag.csv" \
      --summary "$out/$name.$tag.json" "$rec"
  done
done

# Pictures and sound on one recording each.
analyze --png "$out/bundled.png" --csv "$out/bundled.png.csv" "$out/rec/bundled.floraw"
analyze --png "$out/pulsatile.grey.png" --palette grey --level 10 --width 70 --inverted \
  --csv /dev/null "$out/rec/pulsatile.floraw"
analyze --audio "$out/pulsatile.wav" --csv /dev/null "$out/rec/pulsatile.floraw"

# A batch with its table and per-recording files.
# Relative names, so the table does not depend on where the folder is.
(cd "$out" && analyze --out-dir batch --table batch_table.csv --jobs 3 --pngs \
  rec/bundled.floraw rec/pulsatile.floraw rec/away_blunt.floraw 2>/dev/null)
(cd "$out" && analyze --evaluation robust --out-dir batch_robust \
  --table batch_robust_table.csv --jobs 3 rec/bundled.floraw rec/pulsatile.floraw \
  rec/away_blunt.floraw 2>/dev/null)
rm -rf "$out/rec"
echo "wrote $(find "$out" -type f | wc -l) files into $out"
