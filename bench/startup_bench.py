#!/usr/bin/env python3
"""Start-up of a windowed program to its window being mapped, against a bare dialog program of
the same toolkit (wxWidgets, or Win32 under Wine) started the same way, on a display of its own.
Prints both medians and their ratio against the target.

Usage: startup_bench.py PROGRAM TITLE BARE_PROGRAM [RUNS [TARGET]]
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time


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


def mapped(display, title):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                           env=dict(os.environ, DISPLAY=display),
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return found.returncode == 0 and found.stdout.strip() != b""


def time_start(program, title, display, folder):
    env = dict(os.environ, DISPLAY=display, GSETTINGS_BACKEND="memory", NO_AT_BRIDGE="1")
    began = time.perf_counter()
    process = subprocess.Popen([program], cwd=folder, env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        while not mapped(display, title):
            if process.poll() is not None:
                raise RuntimeError(f"{program} ended before its window showed")
            if time.perf_counter() - began > 20:
                raise RuntimeError(f"{program} showed no window in 20 s")
            time.sleep(0.002)
        return time.perf_counter() - began
    finally:
        process.kill()
        process.wait()


def main():
    program, title, bare = (os.path.abspath(sys.argv[1]), sys.argv[2], os.path.abspath(sys.argv[3]))
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 15
    target = float(sys.argv[5]) if len(sys.argv) > 5 else 2.0
    xvfb, display = start_display()
    try:
        with tempfile.TemporaryDirectory() as folder:
            time_start(bare, "Bare dialog", display, folder)  # warm the caches for both
            ours, reference = [], []
            for _ in range(runs):
                ours.append(time_start(program, title, display, folder))
                reference.append(time_start(bare, "Bare dialog", display, folder))
    finally:
        xvfb.kill()
        xvfb.wait()
    mine, base = statistics.median(ours), statistics.median(reference)
    print(f"{os.path.basename(program)}: {mine * 1000:.0f} ms to a mapped window (median of {runs})")
    print(f"{os.path.basename(bare)}: {base * 1000:.0f} ms")
    print(f"ratio: {mine / base:.2f} (target <= {target:g})")


if __name__ == "__main__":
    main()
