#!/usr/bin/env python3
"""Start-up of a windowed program to its window being mapped on a 192-DPI display (Xft.dpi 192)
against the same program on a 96-DPI display, in the same run, the two taken in turn. Prints
both medians and their ratio: the larger window, font and pictures should cost little.

Usage: density_startup_bench.py PROGRAM TITLE [RUNS]
"""
import os
import statistics
import subprocess
import sys
import tempfile

from startup_bench import start_display, time_start


def display_at(dpi):
    xvfb, display = start_display("1600x1200x24")
    subprocess.run(["xrdb", "-nocpp", "-merge"], input=f"Xft.dpi: {dpi}\n", text=True,
                   env=dict(os.environ, DISPLAY=display), check=True)
    return xvfb, display


def main():
    program, title = os.path.abspath(sys.argv[1]), sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 15
    displays = [display_at(96), display_at(192)]
    try:
        with tempfile.TemporaryDirectory() as folder:
            for _, display in displays:  # warm the caches for both
                time_start(program, title, display, folder)
            normal, dense = [], []
            for _ in range(runs):
                normal.append(time_start(program, title, displays[0][1], folder))
                dense.append(time_start(program, title, displays[1][1], folder))
    finally:
        for xvfb, _ in displays:
            xvfb.kill()
            xvfb.wait()
    at96, at192 = statistics.median(normal), statistics.median(dense)
    name = os.path.basename(program)
    print(f"{name} at 96 DPI: {at96 * 1000:.0f} ms to a mapped window (median of {runs})")
    print(f"{name} at 192 DPI: {at192 * 1000:.0f} ms")
    print(f"density_ratio: {at192 / at96:.2f} (target <= 1.2)")


if __name__ == "__main__":
    main()
