#!/usr/bin/env python3
"""The command-line builder on large files, each measure against its reference in the same run,
every process measured whole (wall time, and peak memory from wait4). Prints each ratio:

  build    pellicor-build -o of a 256 KiB emulator image and eight 128 MiB games, against cat of
           the same files into one file followed by sync -f of it; both replace an older file and
           are flushed to disk. time_ratio = median of the per-round ratios (target <= 1.0),
           memory_ratio = peak memory / 16 MiB (target <= 1). dd_ratio: the same build against
           dd bs=8M conv=fsync of one file of the same bytes, in the same rounds (target <= 1.1).
  list     pellicor-build --list of that compilation, warm, in its folder: time_ratio = median /
           20 ms, memory_ratio = peak memory / 16 MiB (targets <= 1). The same without the
           emulator image in the folder is printed too.
  crafted  pellicor-build --list of 2 GiB of zero-length entry headers whose last one is broken,
           warm: time_ratio = median / 1 s (target <= 1).

The disk of a shared or rate-limited machine varies from second to second, so the build and its
reference run in turns, one after the other, in alternating order, and the median of the rounds'
ratios is taken. The files (6 GiB) go to a fresh folder under TMPDIR, removed at the end.

Usage: cli_bench.py RUN_MEASURED PELLICOR_BUILD [ROUNDS]
"""
import os
import statistics
import subprocess
import sys
import tempfile

from measured_runs import MIB, arguments, verdict, write_random

GAME_SIZE = 128 * MIB
GAMES = 8
EMULATOR_SIZE = 256 * 1024
MEMORY_TARGET = 16 * MIB
MAGIC = b"NGP\x1a"


def write_crafted(path, size):
    header = MAGIC + bytes(60)  # an entry of no image: its next header follows at once
    chunk = header * (MIB // len(header))
    with open(path, "wb") as file:
        for _ in range(size // MIB - 1):
            file.write(chunk)
        broken = bytearray(chunk)
        broken[-64 + 20] = 1  # a reserved byte of the last header
        file.write(broken)


def median_run(runner, args, folder, runs):
    times, memory = [], 0
    for _ in range(runs):
        elapsed, peak, status, error = runner.run(args, folder)
        if status not in (0, 1):
            raise RuntimeError(f"{args}: status {status}: {error}")
        times.append(elapsed)
        memory = max(memory, peak)
    return statistics.median(times), memory


def main():
    runner, program, rounds = arguments(__doc__)
    missed = False
    with tempfile.TemporaryDirectory(prefix="cli_bench.") as folder:
        inputs = ["pellicor.gba"] + [f"game{i}.ngp" for i in range(GAMES)]
        write_random(os.path.join(folder, inputs[0]), EMULATOR_SIZE)
        for name in inputs[1:]:
            write_random(os.path.join(folder, name), GAME_SIZE)
        build = [program, "-o", "out.gba", *inputs[1:]]
        reference = ["sh", "-c", 'cat "$@" > reference.gba && sync -f reference.gba', "sh",
                     *inputs]
        # dd copies one file of the compilation's length, made once from the same inputs.
        with open(os.path.join(folder, "whole.gba"), "wb") as whole:
            subprocess.run(["cat", *inputs], cwd=folder, stdout=whole, check=True)
        dd = ["dd", "if=whole.gba", "of=dd.gba", "bs=8M", "conv=fsync", "status=none"]
        # Once each, so that both find the inputs in memory and an older output to replace.
        for args in (build, reference, dd):
            _, _, status, error = runner.run(args, folder)
            if status != 0:
                raise RuntimeError(f"{args[0]}: {error}")

        ratios, dd_ratios, builds, cats, dds, build_memory = [], [], [], [], [], 0
        for turn in range(rounds):
            runs = [(build, builds), (reference, cats), (dd, dds)]
            for args, times in runs if turn % 2 == 0 else reversed(runs):
                elapsed, peak, _, _ = runner.run(args, folder)
                times.append(elapsed)
                if args is build:
                    build_memory = max(build_memory, peak)
            ratios.append(builds[-1] / cats[-1])
            dd_ratios.append(builds[-1] / dds[-1])
        ratio = statistics.median(ratios)
        dd_ratio = statistics.median(dd_ratios)
        memory_ratio = build_memory / MEMORY_TARGET
        missed |= ratio > 1.0 or dd_ratio > 1.1 or memory_ratio > 1
        print(f"build: {statistics.median(builds):.3f} s, cat + sync -f: "
              f"{statistics.median(cats):.3f} s (medians of {rounds}); per-round ratios "
              + " ".join(f"{r:.2f}" for r in ratios))
        print(f"build time_ratio: {ratio:.2f} (target <= 1.0, {verdict(ratio, 1.0)})")
        print(f"build dd_ratio: {dd_ratio:.2f} against dd bs=8M conv=fsync "
              f"{statistics.median(dds):.3f} s; per-round ratios "
              + " ".join(f"{r:.2f}" for r in dd_ratios) + f" (target <= 1.1, "
              f"{verdict(dd_ratio, 1.1)})")
        print(f"build memory_ratio: {memory_ratio:.2f} ({build_memory / MIB:.1f} MiB, "
              f"target <= 1, {verdict(memory_ratio, 1)})")

        listing, list_memory = median_run(runner, [program, "--list", "out.gba"], folder, 21)
        time_ratio = listing / 0.020
        memory_ratio = list_memory / MEMORY_TARGET
        missed |= time_ratio > 1 or memory_ratio > 1
        print(f"list time_ratio: {time_ratio:.2f} ({listing * 1000:.1f} ms, target <= 1, "
              f"{verdict(time_ratio, 1)})")
        print(f"list memory_ratio: {memory_ratio:.2f} ({list_memory / MIB:.1f} MiB, target <= 1, "
              f"{verdict(memory_ratio, 1)})")
        elsewhere = os.path.join(folder, "elsewhere")
        os.mkdir(elsewhere)
        unknown, unknown_memory = median_run(runner, [program, "--list", "../out.gba"], elsewhere,
                                             21)
        print(f"list without the emulator image: {unknown * 1000:.1f} ms, "
              f"{unknown_memory / MIB:.1f} MiB")

        for name in inputs[1:] + ["reference.gba", "dd.gba", "whole.gba"]:
            os.remove(os.path.join(folder, name))  # room for the crafted file
        write_crafted(os.path.join(elsewhere, "crafted.gba"), 2048 * MIB)
        median_run(runner, [program, "--list", "crafted.gba"], elsewhere, 1)  # warm
        crafted, crafted_memory = median_run(runner, [program, "--list", "crafted.gba"],
                                             elsewhere, 3)
        missed |= crafted > 1
        print(f"crafted time_ratio: {crafted:.2f} ({crafted:.3f} s, "
              f"{crafted_memory / MIB:.1f} MiB, target <= 1, {verdict(crafted, 1)})")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
