#!/usr/bin/env python3
"""The WebAssembly build against the native one, in the same run, in turns (native, Node, native,
Node ...), the ratio taken round by round and its median printed:

  crc32  the project's own CRC-32 of 32 MiB, timed inside each process (crc32_bench, native and
         under Node), so that Node's start does not count: crc32_ratio (target <= 1.5).
  build  pellicor-build -o of an emulator image and eight 4 MiB games, the native program against
         the one the npm package installed, each process measured whole (wall time, and peak
         memory from wait4): build_ratio (target <= 3); both peaks are printed.

Usage: web_bench.py NATIVE_CRC32_BENCH WASM_CRC32_BENCH_JS NATIVE_PELLICOR_BUILD
                    NODE_PELLICOR_BUILD [ROUNDS]
(scripts/web.sh installs the package into build-wasm/npm-check/prefix/.)
"""
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

MIB = 1 << 20


def crc_ms(command):
    out = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    match = re.search(r"median ([0-9.]+) ms", out)
    if not match:
        sys.exit(f"{command[0]} printed no median: {out!r}")
    return float(match.group(1))


def measured(command, folder):
    """Wall seconds and peak memory in bytes of one whole process, and its exit status."""
    start = time.monotonic()
    child = subprocess.Popen(command, cwd=folder, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE)
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = time.monotonic() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    errors = child.stderr.read().decode("utf-8", "replace")
    child.stderr.close()
    if child.returncode != 0:
        sys.exit(f"{command} failed ({child.returncode}): {errors}")
    return elapsed, usage.ru_maxrss * 1024


def main():
    if len(sys.argv) not in (5, 6):
        sys.exit(__doc__)
    native_crc, wasm_crc, native_build, node_build = map(os.path.abspath, sys.argv[1:5])
    rounds = int(sys.argv[5]) if len(sys.argv) == 6 else 9

    ratios = []
    natives = []
    wasms = []
    for _ in range(rounds):
        native = crc_ms([native_crc, "15"])
        wasm = crc_ms(["node", wasm_crc, "15"])
        natives.append(native)
        wasms.append(wasm)
        ratios.append(wasm / native)
    print(f"crc32  native {statistics.median(natives):.2f} ms, node {statistics.median(wasms):.2f} ms"
          f"  crc32_ratio={statistics.median(ratios):.2f} (target <= 1.5)")

    with tempfile.TemporaryDirectory(prefix="web_bench.") as folder:
        with open(os.path.join(folder, "pellicor.gba"), "wb") as file:
            file.write(os.urandom(256 * 1024))
        games = []
        for i in range(8):
            name = f"game{i}.ngp"
            with open(os.path.join(folder, name), "wb") as file:
                file.write(os.urandom(4 * MIB))
            games.append(name)
        ratios = []
        times = {"native": [], "node": []}
        peaks = {"native": [], "node": []}
        for _ in range(rounds):
            pair = {}
            for kind, program in (("native", native_build), ("node", node_build)):
                elapsed, peak = measured([program, "-o", f"{kind}.gba", *games], folder)
                pair[kind] = elapsed
                times[kind].append(elapsed)
                peaks[kind].append(peak)
            ratios.append(pair["node"] / pair["native"])
        with open(os.path.join(folder, "native.gba"), "rb") as a, \
                open(os.path.join(folder, "node.gba"), "rb") as b:
            if a.read() != b.read():
                sys.exit("the two programs built different compilations")
        print(f"build  native {statistics.median(times['native']) * 1000:.0f} ms "
              f"(peak {max(peaks['native']) / MIB:.1f} MiB), node "
              f"{statistics.median(times['node']) * 1000:.0f} ms "
              f"(peak {max(peaks['node']) / MIB:.1f} MiB)"
              f"  build_ratio={statistics.median(ratios):.2f} (target <= 3)")


if __name__ == "__main__":
    main()
