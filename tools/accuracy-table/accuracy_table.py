#!/usr/bin/env python3
"""Accuracy of Orvanta's evaluation against the truth of synthetic recordings.

Synthesises a grid of recordings with orvanta-synth (SNR 0/5/10/20 dB x parabolic and blunt
profile x 12.5/25 kHz x with and without reverse flow x flow towards and away from the probe,
several seeds), analyses each with orvanta-analyze once per method (two-line, edge, edge with
the fine trace: the standard evaluation's options; and --evaluation robust), compares the
results with the truth the synthesiser writes and prints a Markdown table (docs/accuracy.md).

A second part holds the features of real recordings (a strong wall echo, coloured background
noise, flow that stops every cycle, two jets in opposite directions, several peaks per cycle),
each for flow towards and away from the probe at 12.5 and 25 kHz, evaluated in both modes:
standard (orvanta-analyze's defaults) and robust (--evaluation robust). When the
orvanta-analyze given has no --evaluation option, the robust rows are skipped with a note.

Usage: tools/accuracy-table/accuracy_table.py [--bin build/bin] [--out docs/accuracy.md]
                                               [--seeds 3] [--duration 20] [--jobs 4]
                                               [--cases all|grid|real]
Only the Python standard library is needed.
"""
import argparse
import concurrent.futures
import csv
import json
import os
import statistics
import subprocess
import sys
import tempfile

SNRS = [0, 5, 10, 20]
PROFILES = [("parabolic", ["--profile", "parabolic"]),
            ("blunt n=7", ["--profile", "power-law", "--exponent", "7"])]
RATES = [12500, 25000]
REVERSE = [False, True]
METHODS = [("two-line, block", ["--fmax-method", "two-line", "--trace", "block"]),
           ("edge, block", ["--fmax-method", "edge", "--trace", "block"]),
           ("edge, fine", ["--fmax-method", "edge", "--trace", "fine"]),
           ("robust", ["--evaluation", "robust"])]
WINDOW_S = 10  # time axis of the beat analysis

# Features of real recordings: name, orvanta-synth options for the seed's systolic f-max.
# The wall echo's --amplitude keeps the echo (RMS 1000-1100 mV) within the device's range.
REAL_CASES = [
    ("plain", lambda sys_hz: []),
    ("wall echo 40 dB", lambda sys_hz: ["--wall-db", "40", "--amplitude", "10"]),
    ("wall echo 55 dB", lambda sys_hz: ["--wall-db", "55", "--amplitude", "2"]),
    ("pink noise", lambda sys_hz: ["--noise-colour", "pink", "--colour-snr", "5"]),
    ("red noise", lambda sys_hz: ["--noise-colour", "red", "--colour-snr", "0"]),
    ("stopped flow", lambda sys_hz: ["--stop-flow", "0.35"]),
    ("stopped flow, pink noise",
     lambda sys_hz: ["--stop-flow", "0.35", "--noise-colour", "pink", "--colour-snr", "5"]),
    ("two jets", lambda sys_hz: ["--jet-fmax", str(round(0.8 * sys_hz)), "--jet-db", "-3"]),
    ("three peaks", lambda sys_hz: ["--peaks", "3", "--peak-height", "0.7"]),
]
REAL_SNR = 10
DIRECTIONS = [1, -1]
MODES = [("standard", []), ("robust", ["--evaluation", "robust"])]


def seed_waveform(seed):
    """Heart rate and f-max levels vary with the seed, so no case is tuned to one waveform."""
    heart = [1.0, 1.2, 1.45, 0.85, 1.6][(seed - 1) % 5]
    sys_hz = [2500, 2200, 2800, 2000, 2650][(seed - 1) % 5]
    dia_hz = [800, 600, 900, 700, 500][(seed - 1) % 5]
    return heart, sys_hz, dia_hz


def seed_dicrotic(seed):
    """The dicrotic wave's height varies with the seed too (the waveform's shape)."""
    return [0.08, 0.15, 0.0, 0.25, 0.05][(seed - 1) % 5]


def percentile(values, q):
    if not values:
        return float("nan")
    v = sorted(values)
    k = (len(v) - 1) * q
    lo = int(k)
    hi = min(lo + 1, len(v) - 1)
    return v[lo] + (v[hi] - v[lo]) * (k - lo)


def run(cmd):
    r = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if r.returncode != 0:
        raise RuntimeError(" ".join(cmd) + ": " + r.stderr.strip())
    return r.stdout


def one_case(args, tmp, snr, profile, rate, reverse, direction, seed, methods):
    heart, sys_hz, dia_hz = seed_waveform(seed)
    name = os.path.join(tmp, f"r{rate}_s{snr}_{profile[0][:5]}_{int(reverse)}_d{direction}_{seed}")
    synth = [os.path.join(args.bin, "orvanta-synth"), "--output", name + ".floraw",
             "--truth", name + ".truth.csv", "--samplerate", str(rate),
             "--duration", str(args.duration), "--heart-rate", str(heart),
             "--fmax-sys", str(sys_hz), "--fmax-dia", str(dia_hz), "--snr", str(snr),
             "--dicrotic", str(seed_dicrotic(seed)), "--direction", str(direction),
             "--seed", str(seed)] + profile[1]
    if reverse:
        synth += ["--reverse", str(round(0.65 * sys_hz))]
    run(synth)
    with open(name + ".truth.csv") as f:
        truth = list(csv.DictReader(f))
    results = {}
    for mname, mopts in methods:
        out = run([os.path.join(args.bin, "orvanta-analyze"), name + ".floraw",
                   "--samplerate", str(rate), "--summary", name + ".json"]
                  + legacy_names(args) + mopts)
        rows = list(csv.DictReader(out.splitlines()))
        with open(name + ".json") as f:
            summary = json.load(f)
        results[mname] = measure(truth, rows, summary, heart, sys_hz, rate)
    os.remove(name + ".floraw")
    return (snr, profile[0], rate, reverse, direction), results


def frame_cycle_truth(truth, heart):
    """The largest and smallest f-max the recording holds, averaged over its whole cycles.

    The synthesiser renders the waveform in frames (8 ms apart), each with the f-max at its
    centre; between two centres the signal is a cross-fade of both. A brief feature (the
    reverse-flow dip lasts a few frames) is therefore held only at the frame times, and a
    cycle's deepest frame misses the waveform's analytic minimum by up to half a frame step.
    The beat analysis averages each cycle's extremes, so the truth does the same with the
    frames' f-max range of the blocks (fmax_min_hz, fmax_max_hz), block by cycle."""
    by_cycle = {}
    for t in truth:
        c = int(float(t["t_centre_s"]) * heart)
        lo, hi = by_cycle.get(c, (float("inf"), float("-inf")))
        by_cycle[c] = (min(lo, float(t["fmax_min_hz"])), max(hi, float(t["fmax_max_hz"])))
    whole = sorted(by_cycle)[1:-1]  # the first and the last cycle are cut off
    t0 = truth[0]
    if not whole:
        return float(t0["f_sys_hz"]), float(t0["f_dia_hz"]), float(t0["cycle_mean_hz"])
    # Flow away from the probe has negative f-max: its systole is the cycle's lowest value.
    away = float(t0["f_sys_hz"]) < 0
    sys_hz = statistics.mean(by_cycle[c][0 if away else 1] for c in whole)
    dia_hz = statistics.mean(by_cycle[c][1 if away else 0] for c in whole)
    return sys_hz, dia_hz, float(t0["cycle_mean_hz"])


def measure(truth, rows, summary, heart, sys_hz, rate):
    fmax_err, fmean_err = [], []
    for t, r in zip(truth, rows):
        tf = float(t["fmax_hz"])
        if abs(tf) < 0.1 * sys_hz:
            continue  # near zero flow a relative error means nothing
        # Signed in the flow's own direction (> 0: too far from 0 Hz), for either direction.
        fmax_err.append((float(r["fmax_hz"]) - tf) / tf)
        tm = float(t["fmean_hz"])
        fmean_err.append((float(r["fmean_hz"]) - tm) / tm)
    t_sys, t_dia, t_mean = frame_cycle_truth(truth, heart)
    t_ri = abs((t_sys - t_dia) / t_sys)
    t_pi = abs((t_sys - t_dia) / t_mean)
    # The beat values as the display shows them once the time axis is full: medians over time.
    later = [r for r, t in zip(rows, truth) if float(t["t_centre_s"]) >= WINDOW_S]
    # The robust evaluation gives f_sys as the dominant direction's magnitude, the standard one
    # signed: either counts in the flow's own direction.
    magnitudes = rows and "fmax_forward_hz" in rows[0]

    def own(value):
        return value if magnitudes else (value if t_sys >= 0 else -value)

    f_sys = statistics.median(float(r["f_sys"]) for r in later)
    ri = statistics.median(float(r["ri"]) for r in later)
    pi = statistics.median(float(r["pi"]) for r in later)
    pulse = summary.get("pulse_hz")
    return {
        "fmax_med": statistics.median(abs(e) for e in fmax_err),
        "fmax_p90": percentile([abs(e) for e in fmax_err], 0.9),
        "fmax_bias": statistics.median(fmax_err),
        "fmean_med": statistics.median(abs(e) for e in fmean_err),
        "fsys": (own(f_sys) - abs(t_sys)) / abs(t_sys),  # > 0: too high in the flow's direction
        "ri": ri - t_ri,
        "ri_true": t_ri,
        "pi": (pi - t_pi) / t_pi,
        "pulse": (pulse - heart) if pulse is not None else float("nan"),
    }


def legacy_names(args):
    """The options that make orvanta-analyze write the column and key names this script reads
    (f_sys, med_fmax, ...): --columns legacy where the analyser names them with units."""
    r = subprocess.run([os.path.join(args.bin, "orvanta-analyze"), "--help"],
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    return ["--columns", "legacy"] if "--columns" in r.stdout else []


def evaluation_option_known(args):
    """Whether this orvanta-analyze has the --evaluation option of the robust mode."""
    r = subprocess.run([os.path.join(args.bin, "orvanta-analyze"), "--help"],
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    return "--evaluation" in r.stdout


def direction_value(summary, direction, key):
    """A per-direction value of the summary (direction "forward" or "reverse"), whether it is
    an object per direction or a flat key with the direction as suffix; None when absent."""
    short = direction[:3]
    for group in (summary.get(direction), summary.get(short)):
        if isinstance(group, dict) and group.get(key) is not None:
            return group[key]
    for name in (f"{key}_{direction}", f"{key}_{short}", f"{direction}_{key}"):
        if summary.get(name) is not None:
            return summary[name]
    return None


def real_case(args, tmp, case, rate, direction, seed, modes):
    heart, sys_hz, dia_hz = seed_waveform(seed)
    cname, coptions = case
    tag = "".join(c if c.isalnum() else "_" for c in cname)
    name = os.path.join(tmp, f"real_{tag}_r{rate}_d{direction}_{seed}")
    run([os.path.join(args.bin, "orvanta-synth"), "--output", name + ".floraw",
         "--truth", name + ".truth.csv", "--samplerate", str(rate),
         "--duration", str(args.duration), "--heart-rate", str(heart),
         "--fmax-sys", str(sys_hz), "--fmax-dia", str(dia_hz), "--snr", str(REAL_SNR),
         "--direction", str(direction), "--seed", str(seed)] + coptions(sys_hz))
    with open(name + ".truth.csv") as f:
        truth = list(csv.DictReader(f))
    results = {}
    for mname, mopts in modes:
        out = run([os.path.join(args.bin, "orvanta-analyze"), name + ".floraw",
                   "--samplerate", str(rate), "--summary", name + ".json"]
                  + legacy_names(args) + mopts)
        rows = list(csv.DictReader(out.splitlines()))
        with open(name + ".json") as f:
            summary = json.load(f)
        res = measure(truth, rows, summary, heart, sys_hz, rate)
        # Where the flow stops, the evaluation should see none: |f-max| there, relative.
        stopped = [abs(float(r["fmax_hz"])) / sys_hz for r, t in zip(rows, truth)
                   if t["flow_stopped"] == "1"]
        res["stopped"] = statistics.median(stopped) if stopped else float("nan")
        # The direction opposite to the main flow (the second jet's), on its own.
        other = "reverse" if direction > 0 else "forward"
        suffix = "rev" if direction > 0 else "fwd"
        t_sys = float(truth[0][f"f_sys_{suffix}_hz"])
        t_ri = float(truth[0][f"ri_{suffix}"])
        f_sys = direction_value(summary, other, "f_sys")
        ri = direction_value(summary, other, "ri")
        res["other_fsys"] = ((abs(f_sys) - t_sys) / t_sys if f_sys is not None and t_sys > 0
                             else float("nan"))
        res["other_ri"] = ri - t_ri if ri is not None and t_sys > 0 else float("nan")
        res["flags"] = list(summary.get("flags", []))
        results[mname] = res
    os.remove(name + ".floraw")
    return (cname, rate, direction), results


def real_section(collected, robust_known):
    out = ["", "## Features of real recordings", "",
           "Each case at SNR " + f"{REAL_SNR} dB (white noise), for flow towards (+1) and away "
           "from (-1) the probe, in the standard evaluation (orvanta-analyze's defaults) and "
           "the robust one (`--evaluation robust`); values are medians over the seeds, "
           "measured as above. The wall echo lies 40 or 55 dB above the flow, a narrow band "
           "near 0 Hz moving with the heart cycle (up to 50 Hz off 0 Hz in the upstroke); pink noise falls as 1/|f| (coloured "
           "noise 5 dB below the flow), red noise as 1/f^2 (as strong as the flow); stopped "
           "flow has none for the last 0.35 of every cycle (true f_dia 0, RI 1); two jets add "
           "a second one on the other side of 0 Hz with 0.8 of the systolic f-max from 0.35 "
           "to 0.85 of each cycle, 3 dB below the flow; three peaks has two further f-max "
           "peaks of 0.7 of the systolic rise per cycle.", "",
           "- **stopped**: median |f-max| of the blocks without any flow, relative to the "
           "systolic f-max (0 is right).",
           "- **other f_sys, other RI**: the second jet's direction on its own, where the "
           "summary gives values per direction.",
           "- **flags**: the summary's flags in most of the seeds.", ""]
    if not robust_known:
        out += ["**The robust rows are skipped: this orvanta-analyze has no `--evaluation` "
                "option.**", ""]
    out += ["| rate | case | direction | mode | f-max med | f-max p90 | f_sys | RI | PI | "
            "pulse | stopped | other f_sys | other RI | flags |",
            "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|"]
    for rate in RATES:
        for cname, _ in REAL_CASES:
            for direction in DIRECTIONS:
                runs = collected[(cname, rate, direction)]
                for mname, _ in MODES:
                    head = f"| {rate / 1000:g} kHz | {cname} | {direction:+d} | {mname} | "
                    if mname not in runs[0]:
                        out.append(head + "skipped (no `--evaluation` option) |" +
                                   " |" * 9)
                        continue
                    vals = [r[mname] for r in runs]

                    def med(key):
                        xs = [v[key] for v in vals if v[key] == v[key]]
                        return statistics.median(xs) if xs else float("nan")

                    counts = {}
                    for v in vals:
                        for flag in set(v["flags"]):
                            counts[flag] = counts.get(flag, 0) + 1
                    flags = ", ".join(f for f in sorted(counts) if 2 * counts[f] > len(vals))
                    out.append(
                        head + f"{fmt_abs_pct(med('fmax_med'))} | {fmt_abs_pct(med('fmax_p90'))} | "
                        f"{fmt_pct(med('fsys'))} | {fmt_signed(med('ri'))} | {fmt_pct(med('pi'))} | "
                        f"{fmt_signed(med('pulse'))} | {fmt_abs_pct(med('stopped'))} | "
                        f"{fmt_pct(med('other_fsys'))} | {fmt_signed(med('other_ri'))} | "
                        f"{flags or '-'} |")
    if robust_known:
        out += ["", "### Robust evaluation against the targets", "",
                "The worst over both directions (each a median over the seeds). Targets as "
                "above.", "",
                "| rate | case | " + " | ".join(t[0] for t in TARGETS) + " |",
                "|---|---|" + "---|" * len(TARGETS)]
        for rate in RATES:
            for cname, _ in REAL_CASES:
                cells = []
                for _, key, limit, relative in TARGETS:
                    worst = 0.0
                    for direction in DIRECTIONS:
                        xs = [r["robust"][key] for r in collected[(cname, rate, direction)]
                              if r["robust"][key] == r["robust"][key]]
                        v = statistics.median(xs) if xs else float("nan")
                        if v != v or abs(v) > abs(worst):
                            worst = v
                        if worst != worst:
                            break
                    if worst != worst:
                        cells.append("n/a **missed**")
                        continue
                    ok = "met" if abs(worst) <= limit else "**missed**"
                    if key == "fmax_med":
                        shown = f"{100 * worst:.1f} %"
                    elif relative:
                        shown = f"{100 * worst:+.1f} %"
                    else:
                        shown = f"{worst:+.3f}"
                    cells.append(f"{shown} {ok}")
                out.append(f"| {rate / 1000:g} kHz | {cname} | " + " | ".join(cells) + " |")
    return out


def fmt_pct(x):
    return "n/a" if x != x else f"{100 * x:+.1f} %"


def fmt_signed(x):
    return "n/a" if x != x else f"{x:+.3f}"


def fmt_abs_pct(x):
    return "n/a" if x != x else f"{100 * x:.1f} %"


TARGETS = [("f-max med", "fmax_med", 0.05, True), ("f_sys", "fsys", 0.05, True),
           ("RI", "ri", 0.03, False), ("PI", "pi", 0.10, True), ("pulse", "pulse", 0.02, False)]


def targets_section(collected, methods):
    """Worst case over SNR >= 5 dB of the band-edge method with the fine trace and of the
    robust evaluation, per case and direction."""
    shown_methods = [m for m in ("edge, fine", "robust") if m in methods]
    out = ["", "## Against the targets", "",
           "Band-edge f-max with the fine trace and the robust evaluation, the worst of the "
           "SNRs 5, 10 and 20 dB (each a median over the seeds), for flow towards (+1) and "
           "away from (-1) the probe. Targets: f-max median error <= 5 %, f_sys within 5 %, "
           "RI within 0.03, PI within 10 %, pulse within 0.02 Hz.", "",
           "| rate | profile | reverse | direction | method | " +
           " | ".join(t[0] for t in TARGETS) + " |",
           "|---|---|---|---|---|" + "---|" * len(TARGETS)]
    for rate in RATES:
        for prof in PROFILES:
            for rev in REVERSE:
                for direction in DIRECTIONS:
                    for method in shown_methods:
                        cells = []
                        for _, key, limit, relative in TARGETS:
                            worst = 0.0
                            for snr in SNRS:
                                if snr < 5:
                                    continue
                                xs = [r[method][key]
                                      for r in collected[(snr, prof[0], rate, rev, direction)]]
                                v = statistics.median(xs) if all(x == x for x in xs) else xs[0]
                                if v != v or abs(v) > abs(worst):
                                    worst = v
                                if worst != worst:
                                    break
                            if worst != worst:
                                cells.append("n/a **missed**")
                                continue
                            ok = "met" if abs(worst) <= limit else "**missed**"
                            if key == "fmax_med":
                                shown = f"{100 * worst:.1f} %"
                            elif relative:
                                shown = f"{100 * worst:+.1f} %"
                            else:
                                shown = f"{worst:+.3f}"
                            cells.append(f"{shown} {ok}")
                        out.append(f"| {rate / 1000:g} kHz | {prof[0]} | "
                                   f"{'yes' if rev else 'no'} | {direction:+d} | {method} | " +
                                   " | ".join(cells) + " |")
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--bin", default="build/bin")
    ap.add_argument("--out", default="docs/accuracy.md")
    ap.add_argument("--seeds", type=int, default=3)
    ap.add_argument("--first-seed", type=int, default=1,
                    help="seed of the first recording of each case (others for a hold-out check)")
    ap.add_argument("--duration", type=float, default=20)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--cases", choices=["all", "grid", "real"], default="all",
                    help="the grid of SNR, profile and reverse flow, the features of real "
                         "recordings, or both")
    args = ap.parse_args()

    grid = args.cases in ("all", "grid")
    real = args.cases in ("all", "real")
    robust_known = evaluation_option_known(args)
    modes = [m for m in MODES if robust_known or m[0] == "standard"]
    methods = [m for m in METHODS if robust_known or m[0] != "robust"]
    seeds = range(args.first_seed, args.first_seed + args.seeds)
    cases = [(snr, prof, rate, rev, direction, seed) for rate in RATES for prof in PROFILES
             for rev in REVERSE for snr in SNRS for direction in DIRECTIONS
             for seed in seeds] if grid else []
    real_cases = [(case, rate, direction, seed) for rate in RATES for case in REAL_CASES
                  for direction in DIRECTIONS for seed in seeds] if real else []
    collected, collected_real = {}, {}
    with tempfile.TemporaryDirectory() as tmp:
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            futures = [pool.submit(one_case, args, tmp, *c, methods) for c in cases]
            real_futures = [pool.submit(real_case, args, tmp, *c, modes) for c in real_cases]
            for fut in futures:
                key, res = fut.result()
                collected.setdefault(key, []).append(res)
            for fut in real_futures:
                key, res = fut.result()
                collected_real.setdefault(key, []).append(res)

    lines = [
        "# Accuracy of the evaluation on synthetic recordings",
        "",
        "Written by `tools/accuracy-table/accuracy_table.py` "
        f"({args.seeds} seeds per case, {args.duration:g} s each). Every recording comes from "
        "`orvanta-synth`; heart rate, systolic and diastolic f-max and the dicrotic wave vary "
        "with the seed (0.85-1.6 Hz, 2000-2800 Hz, 500-900 Hz, 0-0.25), reverse flow dips to "
        "0.65 of the systolic f-max after systole; direction -1 is the same flow away from the "
        "probe. Methods: two-line, edge and edge with the fine trace are options of the "
        "standard evaluation (`--fmax-method`, `--trace`; two-line with one value per block is "
        "its default), robust is `--evaluation robust`. Values are medians over the seeds.",
        "",
        "Command: `" + " ".join(["tools/accuracy-table/accuracy_table.py"] + sys.argv[1:]) + "`",
        "",
        "- **f-max med / p90 / bias**: per block, |error| median and 90th percentile and the "
        "median signed error (> 0: too far from 0 Hz) against the true f-max in the block's "
        "middle (blocks whose true f-max is below a tenth of the systolic one are left out).",
        "- **f-mean**: median |error| of the per-block f-mean (rg_fdopp 1, \"mean from one "
        "side\").",
        f"- **f_sys, RI, PI**: the beat analysis over the {WINDOW_S} s time axis, median over "
        "the blocks once the axis is full, against the largest and smallest f-max the "
        "recording holds (per cycle the most extreme of the synthesiser's 8 ms frames, "
        "averaged over the cycles; a brief reverse-flow dip falls between frames) and the "
        "waveform's cycle mean: f_sys and PI relative, RI absolute.",
        "- **pulse**: the pulse frequency of the final time course minus the heart rate [Hz].",
        "",
    ]
    if grid:
        lines += [
            "| rate | profile | reverse | direction | SNR | method | f-max med | f-max p90 | "
            "f-max bias | f-mean | f_sys | RI | PI | pulse |",
            "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|",
        ]
        for rate in RATES:
            for prof in PROFILES:
                for rev in REVERSE:
                    for direction, snr in [(d, n) for d in DIRECTIONS for n in SNRS]:
                        runs = collected[(snr, prof[0], rate, rev, direction)]
                        for mname, _ in methods:
                            vals = [r[mname] for r in runs]

                            def med(key):
                                xs = [v[key] for v in vals if v[key] == v[key]]
                                return statistics.median(xs) if xs else float("nan")

                            lines.append(
                                f"| {rate / 1000:g} kHz | {prof[0]} | {'yes' if rev else 'no'} | "
                                f"{direction:+d} | {snr} dB | {mname} | {fmt_abs_pct(med('fmax_med'))} | "
                                f"{fmt_abs_pct(med('fmax_p90'))} | {fmt_pct(med('fmax_bias'))} | "
                                f"{fmt_abs_pct(med('fmean_med'))} | {fmt_pct(med('fsys'))} | "
                                f"{fmt_signed(med('ri'))} | {fmt_pct(med('pi'))} | "
                                f"{fmt_signed(med('pulse'))} |")
        lines += targets_section(collected, [m[0] for m in methods])
    if real:
        lines += real_section(collected_real, robust_known)
    text = "\n".join(lines) + "\n"
    if args.out == "-":
        sys.stdout.write(text)
    else:
        with open(args.out, "w") as f:
            f.write(text)
        print(f"accuracy table written to {args.out}")


if __name__ == "__main__":
    main()
