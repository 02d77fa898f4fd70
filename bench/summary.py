#!/usr/bin/env python3
"""The table scripts/bench prints at its end: each figure of the run next to its peer
measured in the same run, its target and whether it is met.

    summary.py ROWS

ROWS holds the lines "key<TAB>value" the benchmarks wrote (bench/lib.sh bench_row,
bench/BenchUtil.h benchRow). A value that is not a number is the reason a figure is missing.
"""
import sys

FOUR_K = "3840x2160"


def read_rows(path):
    rows = {}
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            key, _, value = line.rstrip("\n").partition("\t")
            if key:
                rows[key] = value
    return rows


class Figures:
    def __init__(self, rows):
        self.rows = rows

    def number(self, key):
        try:
            return float(self.rows[key])
        except (KeyError, ValueError):
            return None

    def why(self, key, fallback="not measured (see the benchmark's output above)"):
        return self.rows.get(key, fallback)


def ms(value):
    return "—" if value is None else f"{value:.0f} ms"


def mb(value):
    return "—" if value is None else f"{value:.1f} MB"


def verdict(condition):
    """yes / no, or ? when a figure it needs is missing (condition is None)."""
    return "?" if condition is None else ("yes" if condition else "no")


def below(value, limit):
    return None if value is None else value < limit


def times_faster(ours, theirs):
    return None if ours is None or theirs is None or ours <= 0 else theirs / ours


def table(rows):
    f = Figures(rows)
    n = f.number
    lines = []

    def add(figure, ours, peer, target, met):
        lines.append(f"| {figure} | {ours} | {peer} | {target} | {met} |")

    flameshot_why = f.why("startup.flameshot_why")
    tray, hotkey = n("startup.tray_ms"), n("startup.hotkey_ms")
    add("exec → tray icon shown (median of 5 starts)", ms(tray), "—", "< 300 ms", verdict(below(tray, 300)))
    add("exec → first hot key answered (median of 5 starts)", ms(hotkey), "—", "< 300 ms", verdict(below(hotkey, 300)))

    idle, peer_idle = n("startup.idle_mb"), n("startup.flameshot_idle_mb")
    add("resident memory, idle 5 s after start", mb(idle),
        f"Flameshot daemon {mb(peer_idle)}" if peer_idle is not None else flameshot_why,
        "< 60 MB", verdict(below(idle, 60)))

    after, later = n("startup.after_overlays_mb"), n("startup.minute_later_mb")
    add("resident memory after eight 4K overlays, then a minute later",
        f"{mb(after)} → {mb(later)}", "—", "back under 70 MB within a minute", verdict(below(later, 70)))

    c = f"capture.{FOUR_K}."
    capture_why = f.why(c + "flameshot_why")
    first, first_map, peer_first = n(c + "first_frame_ms"), n(c + "first_map_ms"), n(c + "flameshot_first_map_ms")
    add("region key → first frame, 4K, first after start-up",
        f"{ms(first)} (mapped {ms(first_map)} wall)",
        f"`flameshot gui` exec → mapped {ms(peer_first)}" if peer_first is not None else capture_why,
        "< 100 ms", verdict(below(first, 100)))

    median, p90 = n(c + "frame_median_ms"), n(c + "frame_p90_ms")
    map_median, map_p90 = n(c + "map_median_ms"), n(c + "map_p90_ms")
    peer_median, peer_p90 = n(c + "flameshot_map_median_ms"), n(c + "flameshot_map_p90_ms")
    both = None if median is None or p90 is None else median < 60 and p90 < 80
    add("region key → first frame, 4K, median and p90 of later ones",
        f"{ms(median)}, p90 {ms(p90)} (mapped {ms(map_median)}, p90 {ms(map_p90)} wall)",
        f"`flameshot gui` exec → mapped {ms(peer_median)}, p90 {ms(peer_p90)}" if peer_median is not None
        else capture_why,
        "< 60 ms, p90 < 80 ms", verdict(both))

    full, scrot, peer_full = n(c + "full_median_ms"), n(c + "scrot_median_ms"), n(c + "flameshot_full_median_ms")
    flameshot_full = f"`flameshot full -p` {ms(peer_full)}" if peer_full is not None else capture_why
    add("whole-screen key → library + clipboard, 4K document desktop (median)", ms(full),
        f"`scrot` {ms(scrot)}; {flameshot_full}", "< 250 ms", verdict(below(full, 250)))

    for figure, ours_key, peer_key, why_key in (
            ("OCR of a dense 1200×800 region (17 px text), mouse-up → text ready (median)",
             "ocr_flow.median_ms", "ocr_flow.tesseract_median_ms", "ocr_flow.tesseract_why"),
            ("OCR of a 1920×1080 screenshot (`bench_ocr`, median)",
             "ocr.screenshot_ms", "ocr.tesseract_screenshot_ms", "ocr.tesseract_why")):
        ours, theirs = n(ours_key), n(peer_key)
        faster = times_faster(ours, theirs)
        shown = ms(ours) if faster is None else f"{ms(ours)} ({faster:.1f}× faster)"
        add(figure, shown, f"`tesseract` {ms(theirs)}" if theirs is not None else f.why(why_key),
            "≥ 5× faster than the command", verdict(None if faster is None else faster >= 5))

    described, alone = n("ocr.picture_described_ms"), n("ocr.picture_alone_ms")
    add("native description of that screenshot (with a picture, median)", ms(described),
        f"its OCR alone {ms(alone)}", "no slower than its OCR alone",
        verdict(None if described is None or alone is None else described <= alone))

    render = n("overlay.render_5k_ms")
    add("`renderSelection`, 5K with 50 annotations (median)", ms(render), "—", "< 150 ms", verdict(below(render, 150)))

    ours_cells, peer_cells, met = [], [], []
    for fps in (30, 60):
        r = f"recording.{FOUR_K}.{fps}fps."
        ours, theirs = n(r + "recorder_peak_mb"), n(r + "ffmpeg_peak_mb")
        ours_cells.append(f"{fps} fps {mb(ours)}")
        peer_cells.append(f"{fps} fps {mb(theirs)}")
        met.append(None if ours is None or theirs is None else ours <= theirs * 1.10)
    add("recording 4K, peak RSS", "; ".join(ours_cells),
        "`ffmpeg -f x11grab` → libx264 MP4: " + "; ".join(peer_cells), "≤ ffmpeg's + 10 %",
        verdict(None if None in met else all(met)))

    header = ["| figure | ours | peer in the same run | target | met |", "|---|---|---|---|---|"]
    return "\n".join(header + lines)


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    print(table(read_rows(sys.argv[1])))
    return 0


if __name__ == "__main__":
    sys.exit(main())
