#!/usr/bin/env python3
"""bench/summary.py: the verdict of each row from the figures, and the missing ones shown as such."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "bench"))
import summary  # noqa: E402

# Every figure on its target's boundary, on the side that meets it.
MET = {
    "startup.tray_ms": "299", "startup.hotkey_ms": "299",
    "startup.idle_mb": "59.9", "startup.flameshot_idle_mb": "40.0",
    "startup.after_overlays_mb": "120.0", "startup.minute_later_mb": "69.9",
    "capture.3840x2160.first_frame_ms": "99", "capture.3840x2160.first_map_ms": "50",
    "capture.3840x2160.flameshot_first_map_ms": "900",
    "capture.3840x2160.frame_median_ms": "59", "capture.3840x2160.frame_p90_ms": "79",
    "capture.3840x2160.map_median_ms": "20", "capture.3840x2160.map_p90_ms": "30",
    "capture.3840x2160.flameshot_map_median_ms": "800", "capture.3840x2160.flameshot_map_p90_ms": "850",
    "capture.3840x2160.full_median_ms": "249", "capture.3840x2160.scrot_median_ms": "400",
    "capture.3840x2160.flameshot_full_median_ms": "900",
    "ocr_flow.median_ms": "100", "ocr_flow.tesseract_median_ms": "500",
    "ocr.screenshot_ms": "200", "ocr.tesseract_screenshot_ms": "1000",
    "ocr.picture_described_ms": "300", "ocr.picture_alone_ms": "300",
    "overlay.render_5k_ms": "149.9",
    "recording.3840x2160.30fps.recorder_peak_mb": "110.0", "recording.3840x2160.30fps.ffmpeg_peak_mb": "100.0",
    "recording.3840x2160.60fps.recorder_peak_mb": "90.0", "recording.3840x2160.60fps.ffmpeg_peak_mb": "100.0",
}

# One figure just past its target, and the row that must then say "no".
MISSED = [
    ("startup.tray_ms", "300", "exec → tray icon"),
    ("startup.hotkey_ms", "300", "first hot key"),
    ("startup.idle_mb", "60.0", "idle 5 s"),
    ("startup.minute_later_mb", "70.0", "eight 4K overlays"),
    ("capture.3840x2160.first_frame_ms", "100", "first after start-up"),
    ("capture.3840x2160.frame_median_ms", "60", "later ones"),
    ("capture.3840x2160.frame_p90_ms", "80", "later ones"),
    ("capture.3840x2160.full_median_ms", "250", "whole-screen"),
    ("ocr_flow.tesseract_median_ms", "499", "dense 1200×800"),
    ("ocr.tesseract_screenshot_ms", "999", "1920×1080 screenshot"),
    ("ocr.picture_described_ms", "301", "native description"),
    ("overlay.render_5k_ms", "150", "renderSelection"),
    ("recording.3840x2160.30fps.recorder_peak_mb", "110.1", "recording 4K"),
]


def verdicts(rows):
    """The last cell of each row of the table, by the row's first cell."""
    lines = summary.table(rows).splitlines()[2:]
    return {cells[1].strip(): cells[-2].strip() for cells in (line.split("|") for line in lines)}


def verdict_of(rows, figure):
    found = [met for name, met in verdicts(rows).items() if figure in name]
    assert len(found) == 1, (figure, found)
    return found[0]


class SummaryTest(unittest.TestCase):
    def test_every_target_met_on_its_boundary(self):
        self.assertEqual(set(verdicts(MET).values()), {"yes"})
        self.assertEqual(len(verdicts(MET)), 12)

    def test_a_figure_past_its_target_is_not_met(self):
        for key, value, figure in MISSED:
            with self.subTest(key=key):
                self.assertEqual(verdict_of({**MET, key: value}, figure), "no")

    def test_missing_figures_are_unknown_and_the_reason_is_shown(self):
        rows = {k: v for k, v in MET.items() if not k.startswith("capture.")}
        rows["capture.3840x2160.flameshot_why"] = "flameshot gui: no overlay mapped"
        rows["capture.3840x2160.full_median_ms"] = "350"
        table = summary.table(rows)
        self.assertEqual(verdict_of(rows, "first after start-up"), "?")
        self.assertEqual(verdict_of(rows, "whole-screen"), "no")
        self.assertIn("flameshot gui: no overlay mapped", table)
        self.assertEqual(verdict_of({}, "recording 4K"), "?")
        self.assertEqual(verdict_of({**MET, "ocr.screenshot_ms": "0"}, "1920×1080 screenshot"), "?")

    def test_rows_are_read_from_the_file(self):
        path = os.path.join(os.environ.get("TMPDIR", "/tmp"), f"summary-rows-{os.getpid()}")
        with open(path, "w", encoding="utf-8") as rows:
            rows.write("startup.tray_ms\t120\nstartup.flameshot_why\tflameshot not installed\n")
        try:
            self.assertEqual(summary.read_rows(path),
                             {"startup.tray_ms": "120", "startup.flameshot_why": "flameshot not installed"})
        finally:
            os.remove(path)


if __name__ == "__main__":
    unittest.main()
