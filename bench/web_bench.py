#!/usr/bin/env python3
"""The WebAssembly build against the native one, in the same run, in turns (native, Node, native,
Node ...), the ratio taken round by round and its median printed:

  crc32  the project's own CRC-32 of 32 MiB, timed inside each process (crc32_bench, native and
         under Node), so that Node's start does not count: crc32_ratio (target <= 1.5).
  build  pellicor-build -o of an emulator image and eight 4 MiB games, the native program against
         the one the npm package installed, each process measured whole (wall time, and peak
         memory from wait4): build_ratio (target <= 3); both peaks are printed.
  floor  in the same rounds, what Node takes before the program does anything (node -e 0) and
         with the build's reads and writes done in plain Node (the same files read a MiB at a
         time into one output beside the compilation, fsync, rename; no wasm, no CRC), each
         against the native build: the part of build_ratio that no change to the program
         removes.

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


# The build's file work in plain Node: each input read a MiB at a time and written on into a
# temporary file beside the output, which is flushed to the disk and renamed over the output.
PLAIN_NODE_COPY = """
const fs = require("fs");
const [output, ...inputs] = process.argv.slice(1);
const buffer = Buffer.allocUnsafe(1 << 20);
const temporary = "." + output + ".tmp";
const out = fs.openSync(temporary, "w");
let at = 0;
for (const name of inputs) {
  const fd = fs.openSync(name, "r");
  for (let got; (got = fs.readSync(fd, buffer, 0, buffer.length, null)) > 0; at += got) {
    fs.writeSync(out, buffer, 0, got, at);
  }
  fs.closeSync(fd);
}
fs.fsyncSync(out);
fs.closeSync(out);
fs.renameSync(temporary, output);
"""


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
        commands = {
            "native": [native_build, "-o", "native.gba", *games],
            "node": [node_build, "-o", "node.gba", *games],
            "node_start": ["node", "-e", "0"],
            "node_copy": ["node", "-e", PLAIN_NODE_COPY, "copy.gba", "pellicor.gba", *games],
        }
        times = {kind: [] for kind in commands}
        peaks = {kind: [] for kind in commands}
        ratios = {kind: [] for kind in commands}
        for _ in range(rounds):
            round_times = {}
            for kind, command in commands.items():
                elapsed, peak = measured(command, folder)
                round_times[kind] = elapsed
                times[kind].append(elapsed)
                peaks[kind].append(peak)
            for kind in commands:
                ratios[kind].append(round_times[kind] / round_times["native"])
        with open(os.path.join(folder, "native.gba"), "rb") as a, \
                open(os.path.join(folder, "node.gba"), "rb") as b:
            if a.read() != b.read():
                sys.exit("the two programs built different compilations")
        print(f"build  native {statistics.median(times['native']) * 1000:.0f} ms "
              f"(peak {max(peaks['native']) / MIB:.1f} MiB), node "
              f"{statistics.median(times['node']) * 1000:.0f} ms "
              f"(peak {max(peaks['node']) / MIB:.1f} MiB)"
              f"  build_ratio={statistics.median(ratios['node']):.2f} (target <= 3)")
        print(f"floor  node -e 0 {statistics.median(times['node_start']) * 1000:.0f} ms "
              f"({statistics.median(ratios['node_start']):.2f}x native, peak "
              f"{max(peaks['node_start']) / MIB:.1f} MiB), the same reads and writes in plain "
              f"Node {statistics.median(times['node_copy']) * 1000:.0f} ms "
              f"({statistics.median(ratios['node_copy']):.2f}x native)")


if __name__ == "__main__":
    main()
