#!/usr/bin/env python3
"""Accuracy of Orvanta's evaluation against the truth of synthetic recordings.

Synthesises a grid of recordings with orvanta-synth (SNR 0/5/10/20 dB x parabolic and blunt
profile x 12.5/25 kHz x with and without reverse flow, several seeds), analyses each with
orvanta-analyze once per method, compares the results with the truth the synthesiser writes
and prints a Markdown table (docs/accuracy.md).

Usage: tools/accuracy-table/accuracy_table.py [--bin build/bin] [--out docs/accuracy.md]
                                               [--seeds 3] [--duration 20] [--jobs 4]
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
           ("edge, fine", ["--fmax-method", "edge", "--trace", "fine"])]
WINDOW_S = 10  # time axis of the beat analysis


def seed_waveform(seed):
    """Heart rate and f-max levels vary with the seed, so no case is tuned to one waveform."""
    heart = [1.0, 1.2, 1.45, 0.85, 1.6][(seed - 1) % 5]
    sys_hz = [2500, 2200, 2800, 2000, 2650][(seed - 1) % 5]
    dia_hz = [800, 600, 900, 700, 500][(seed - 1) % 5]
    return heart, sys_hz, dia_hz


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


def one_case(args, tmp, snr, profile, rate, reverse, seed):
    heart, sys_hz, dia_hz = seed_waveform(seed)
    name = os.path.join(tmp, f"r{rate}_s{snr}_{profile[0][:5]}_{int(reverse)}_{seed}")
    synth = [os.path.join(args.bin, "orvanta-synth"), "--output", name + ".floraw",
             "--truth", name + ".truth.csv", "--samplerate", str(rate),
             "--duration", str(args.duration), "--heart-rate", str(heart),
             "--fmax-sys", str(sys_hz), "--fmax-dia", str(dia_hz), "--snr", str(snr),
             "--seed", str(seed)] + profile[1]
    if reverse:
        synth += ["--reverse", str(round(0.65 * sys_hz))]
    run(synth)
    with open(name + ".truth.csv") as f:
        truth = list(csv.DictReader(f))
    results = {}
    for mname, mopts in METHODS:
        out = run([os.path.join(args.bin, "orvanta-analyze"), name + ".floraw",
                   "--samplerate", str(rate), "--summary", name + ".json"] + mopts)
        rows = list(csv.DictReader(out.splitlines()))
        with open(name + ".json") as f:
            summary = json.load(f)
        results[mname] = measure(truth, rows, summary, heart, sys_hz, rate)
    os.remove(name + ".floraw")
    return (snr, profile[0], rate, reverse), results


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
    sys_hz = statistics.mean(by_cycle[c][1] for c in whole)
    dia_hz = statistics.mean(by_cycle[c][0] for c in whole)
    return sys_hz, dia_hz, float(t0["cycle_mean_hz"])


def measure(truth, rows, summary, heart, sys_hz, rate):
    fmax_err, fmean_err = [], []
    for t, r in zip(truth, rows):
        tf = float(t["fmax_hz"])
        if abs(tf) < 0.1 * sys_hz:
            continue  # near zero flow a relative error means nothing
        fmax_err.append((float(r["fmax_hz"]) - tf) / abs(tf))
        tm = float(t["fmean_hz"])
        fmean_err.append((float(r["fmean_hz"]) - tm) / abs(tm))
    t_sys, t_dia, t_mean = frame_cycle_truth(truth, heart)
    t_ri = abs((t_sys - t_dia) / t_sys)
    t_pi = abs((t_sys - t_dia) / t_mean)
    # The beat values as the display shows them once the time axis is full: medians over time.
    later = [r for r, t in zip(rows, truth) if float(t["t_centre_s"]) >= WINDOW_S]
    f_sys = statistics.median(float(r["f_sys"]) for r in later)
    ri = statistics.median(float(r["ri"]) for r in later)
    pi = statistics.median(float(r["pi"]) for r in later)
    pulse = summary.get("pulse_hz")
    return {
        "fmax_med": statistics.median(abs(e) for e in fmax_err),
        "fmax_p90": percentile([abs(e) for e in fmax_err], 0.9),
        "fmax_bias": statistics.median(fmax_err),
        "fmean_med": statistics.median(abs(e) for e in fmean_err),
        "fsys": (f_sys - t_sys) / abs(t_sys),
        "ri": ri - t_ri,
        "ri_true": t_ri,
        "pi": (pi - t_pi) / t_pi,
        "pulse": (pulse - heart) if pulse is not None else float("nan"),
    }


def fmt_pct(x):
    return "n/a" if x != x else f"{100 * x:+.1f} %"


def fmt_abs_pct(x):
    return "n/a" if x != x else f"{100 * x:.1f} %"


TARGETS = [("f-max med", "fmax_med", 0.05, True), ("f_sys", "fsys", 0.05, True),
           ("RI", "ri", 0.03, False), ("PI", "pi", 0.10, True), ("pulse", "pulse", 0.02, False)]


def targets_section(collected):
    """Worst case over SNR >= 5 dB of the band-edge method with the fine trace, per case."""
    out = ["", "## Against the targets", "",
           "Band-edge f-max with the fine trace, the worst of the SNRs 5, 10 and 20 dB (each a "
           "median over the seeds). Targets: f-max median error <= 5 %, f_sys within 5 %, "
           "RI within 0.03, PI within 10 %, pulse within 0.02 Hz.", "",
           "| rate | profile | reverse | " + " | ".join(t[0] for t in TARGETS) + " |",
           "|---|---|---|" + "---|" * len(TARGETS)]
    method = METHODS[-1][0]
    for rate in RATES:
        for prof in PROFILES:
            for rev in REVERSE:
                cells = []
                for _, key, limit, relative in TARGETS:
                    worst = 0.0
                    for snr in SNRS:
                        if snr < 5:
                            continue
                        xs = [r[method][key] for r in collected[(snr, prof[0], rate, rev)]
                              if r[method][key] == r[method][key]]
                        if xs:
                            v = statistics.median(xs)
                            worst = v if abs(v) > abs(worst) else worst
                    ok = "met" if abs(worst) <= limit else "**missed**"
                    if key == "fmax_med":
                        shown = f"{100 * worst:.1f} %"
                    elif relative:
                        shown = f"{100 * worst:+.1f} %"
                    else:
                        shown = f"{worst:+.3f}"
                    cells.append(f"{shown} {ok}")
                out.append(f"| {rate / 1000:g} kHz | {prof[0]} | {'yes' if rev else 'no'} | " +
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
    args = ap.parse_args()

    cases = [(snr, prof, rate, rev, seed) for rate in RATES for prof in PROFILES
             for rev in REVERSE for snr in SNRS for seed in range(args.first_seed, args.first_seed + args.seeds)]
    collected = {}
    with tempfile.TemporaryDirectory() as tmp:
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            futures = [pool.submit(one_case, args, tmp, *c) for c in cases]
            for fut in futures:
                key, res = fut.result()
                collected.setdefault(key, []).append(res)

    lines = [
        "# Accuracy of the evaluation on synthetic recordings",
        "",
        "Written by `tools/accuracy-table/accuracy_table.py` "
        f"({args.seeds} seeds per case, {args.duration:g} s each). Every recording comes from "
        "`orvanta-synth`; heart rate, systolic and diastolic f-max vary with the seed "
        "(0.85-1.6 Hz, 2000-2800 Hz, 500-900 Hz), reverse flow dips to 0.65 of the systolic "
        "f-max after systole. Values are medians over the seeds.",
        "",
        "- **f-max med / p90 / bias**: per block, |error| median and 90th percentile and the "
        "median signed error against the true f-max in the block's middle (blocks whose true "
        "f-max is below a tenth of the systolic one are left out).",
        "- **f-mean**: median |error| of the per-block f-mean (rg_fdopp 1, \"mean from one "
        "side\").",
        f"- **f_sys, RI, PI**: the beat analysis over the {WINDOW_S} s time axis, median over "
        "the blocks once the axis is full, against the largest and smallest f-max the "
        "recording holds (per cycle the most extreme of the synthesiser's 8 ms frames, "
        "averaged over the cycles; a brief reverse-flow dip falls between frames) and the "
        "waveform's cycle mean: f_sys and PI relative, RI absolute.",
        "- **pulse**: the pulse frequency of the final time course minus the heart rate [Hz].",
        "",
        "| rate | profile | reverse | SNR | method | f-max med | f-max p90 | f-max bias | "
        "f-mean | f_sys | RI | PI | pulse |",
        "|---|---|---|---|---|---|---|---|---|---|---|---|---|",
    ]
    for rate in RATES:
        for prof in PROFILES:
            for rev in REVERSE:
                for snr in SNRS:
                    runs = collected[(snr, prof[0], rate, rev)]
                    for mname, _ in METHODS:
                        vals = [r[mname] for r in runs]

                        def med(key):
                            xs = [v[key] for v in vals if v[key] == v[key]]
                            return statistics.median(xs) if xs else float("nan")

                        lines.append(
                            f"| {rate / 1000:g} kHz | {prof[0]} | {'yes' if rev else 'no'} | "
                            f"{snr} dB | {mname} | {fmt_abs_pct(med('fmax_med'))} | "
                            f"{fmt_abs_pct(med('fmax_p90'))} | {fmt_pct(med('fmax_bias'))} | "
                            f"{fmt_abs_pct(med('fmean_med'))} | {fmt_pct(med('fsys'))} | "
                            f"{med('ri'):+.3f} | {fmt_pct(med('pi'))} | {med('pulse'):+.3f} |")
    lines += targets_section(collected)
    text = "\n".join(lines) + "\n"
    if args.out == "-":
        sys.stdout.write(text)
    else:
        with open(args.out, "w") as f:
            f.write(text)
        print(f"accuracy table written to {args.out}")


if __name__ == "__main__":
    main()
