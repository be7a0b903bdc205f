#!/usr/bin/env python3
"""Start-up of a windowed program to its window being mapped, against a bare dialog program of
the same toolkit (wxWidgets, or Win32 under Wine) started the same way, on a display of its own.
The two take turns, each round in the other order, after warm-up runs of both; prints the median
and the fastest run of each and the ratio of the medians against the target.

The moment of mapping comes from map_watch (bench/map_watch.c, built here with cc on first use),
which listens for it on the X server: polling the server with xdotool would cost both programs
time and be late by up to its period, which draws the ratio towards 1.

Usage: startup_bench.py PROGRAM TITLE BARE_PROGRAM [RUNS [TARGET]]
"""
import atexit
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
BARE_TITLE = "Bare dialog"
WARM_UP_RUNS = 2
_watcher = []


def map_watch():
    """The map_watch program, compiled once per process into a folder of its own."""
    if not _watcher:
        folder = tempfile.mkdtemp()
        atexit.register(shutil.rmtree, folder, True)
        program = os.path.join(folder, "map_watch")
        subprocess.run(["cc", "-O2", "-o", program, os.path.join(HERE, "map_watch.c"), "-lX11"],
                       check=True)
        _watcher.append(program)
    return _watcher[0]


def start_display(screen="1024x768x24"):
    read_fd, write_fd = os.pipe()
    # -noreset: X resources (Xft.dpi) set on the display outlive each program.
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", screen, "-nolisten", "tcp",
         "-noreset"],
        pass_fds=[write_fd], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_fd, 16)
        if not chunk:
            raise RuntimeError("Xvfb did not start")
        number += chunk
    os.close(read_fd)
    return xvfb, ":" + number.decode().strip()


def time_start(program, title, display, folder):
    """Seconds from starting PROGRAM in FOLDER to its window titled TITLE being mapped."""
    env = dict(os.environ, DISPLAY=display, GSETTINGS_BACKEND="memory", NO_AT_BRIDGE="1")
    watcher = subprocess.Popen([map_watch(), title], env=env, stdout=subprocess.PIPE, text=True)
    try:
        if watcher.stdout.readline().strip() != "ready":
            raise RuntimeError("map_watch did not start")
        began = time.clock_gettime(time.CLOCK_MONOTONIC)
        process = subprocess.Popen([program], cwd=folder, env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        try:
            while watcher.poll() is None:
                if process.poll() is not None:
                    raise RuntimeError(f"{program} ended before its window showed")
                if time.clock_gettime(time.CLOCK_MONOTONIC) - began > 20:
                    raise RuntimeError(f"{program} showed no window in 20 s")
                time.sleep(0.05)
            return float(watcher.stdout.readline()) - began
        finally:
            process.kill()
            process.wait()
    finally:
        watcher.kill()
        watcher.wait()


def main():
    program, title, bare = (os.path.abspath(sys.argv[1]), sys.argv[2], os.path.abspath(sys.argv[3]))
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 31
    target = float(sys.argv[5]) if len(sys.argv) > 5 else 2.0
    starts = [(program, title), (bare, BARE_TITLE)]
    xvfb, display = start_display()
    try:
        with tempfile.TemporaryDirectory() as folder:
            for _ in range(WARM_UP_RUNS):
                for start in starts:
                    time_start(*start, display, folder)
            times = {program: [], bare: []}
            for round_number in range(runs):
                for start in starts if round_number % 2 == 0 else reversed(starts):
                    times[start[0]].append(time_start(*start, display, folder))
    finally:
        xvfb.kill()
        xvfb.wait()
    for name, values in times.items():
        print(f"{os.path.basename(name)}: {statistics.median(values) * 1000:.0f} ms to a mapped "
              f"window (median of {runs}; fastest {min(values) * 1000:.0f} ms)")
    ratio = statistics.median(times[program]) / statistics.median(times[bare])
    print(f"ratio: {ratio:.2f} (target <= {target:g})")


if __name__ == "__main__":
    main()
