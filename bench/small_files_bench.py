#!/usr/bin/env python3
"""The command-line builder on many small files, each measure against its reference in the same
run, every process measured whole (wall time, and peak memory from wait4). Prints each ratio:

  build      pellicor-build -o of a 256 KiB emulator image and 10,000 games of 1 KiB, against cat
             of the same files into one file followed by sync -f of it; both replace an older
             file. time_ratio = median of the per-round ratios (target <= 1.3), memory: peak
             (target <= 16 MiB).
  calls      with strace on the PATH: the system calls of a build of 10,000 games less those of
             one of 1,000, per game in between (strace -f -c counts them).
  manifest   pellicor-build --manifest of the manifest --extract wrote for the 10,000 games:
             peak memory (target <= 12 MiB), and its time against the build from the command line
             (target <= 1.1).
  each       pellicor-build --each of 1,000 and of 4,000 of the games, with an emulator image of
             16 KiB, each run into a new folder: time and peak memory of each, and the growth,
             the time per game of 4,000 over that of 1,000 (target <= 1.3: linear).
  build-30k  the same build with 30,000 games: peak memory (target <= 24 MiB).
  extract    pellicor-build --extract of a compilation of 2,000 games of 1 to 16 KiB into a new
             folder, against cp -r of the same 2,000 files into a new folder followed by sync -f
             of it: time_ratio = median of the per-round ratios (target <= 1.5).

The runs of each pair take turns, in alternating order, and the median of the rounds' ratios is
taken: on a shared machine the disk and the processors vary from second to second. The files go
to a fresh folder under TMPDIR, removed at the end.

Usage: small_files_bench.py RUN_MEASURED PELLICOR_BUILD [ROUNDS]
"""
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile

from measured_runs import MIB, arguments, verdict


def checked(runner, args, folder):
    elapsed, peak, status, error = runner.run(args, folder)
    if status != 0:
        raise RuntimeError(f"{' '.join(args[:3])} ...: status {status}: {error}")
    return elapsed, peak


def write_games(folder, count, sizes):
    os.makedirs(folder, exist_ok=True)
    names = []
    for i in range(count):
        name = os.path.join(folder, f"g{i:05d}.ngp")
        with open(name, "wb") as file:
            file.write(os.urandom(sizes(i)))
        names.append(name)
    return names


def paired(runner, first, second, folder, rounds, before=None):
    """Runs first and second in turns, in alternating order: their median times, the median of
    the per-round ratios first / second, the ratios and first's peak memory."""
    times = {0: [], 1: []}
    ratios, peak = [], 0
    for turn in range(rounds):
        order = (0, 1) if turn % 2 == 0 else (1, 0)
        for which in order:
            if before:
                before()
            elapsed, memory = checked(runner, (first, second)[which], folder)
            times[which].append(elapsed)
            if which == 0:
                peak = max(peak, memory)
        ratios.append(times[0][-1] / times[1][-1])
    return (statistics.median(times[0]), statistics.median(times[1]), statistics.median(ratios),
            ratios, peak)


def system_calls(args, folder):
    """The number of system calls a process and its children make, counted by strace."""
    with tempfile.NamedTemporaryFile(mode="r", suffix=".strace") as counts:
        done = subprocess.run(["strace", "-f", "-c", "-o", counts.name, *args], cwd=folder,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if done.returncode != 0:
            raise RuntimeError(f"strace {args[0]}: status {done.returncode}")
        for line in counts.read().splitlines():
            fields = line.split()
            if fields and fields[-1] == "total":
                return int(fields[3] if len(fields) == 6 else fields[2])
    raise RuntimeError("strace printed no total")


def main():
    runner, program, rounds = arguments(__doc__)
    missed = False
    with tempfile.TemporaryDirectory(prefix="small_files_bench.") as folder:
        with open(os.path.join(folder, "pellicor.gba"), "wb") as file:
            file.write(os.urandom(256 * 1024))
        games = [os.path.relpath(name, folder)
                 for name in write_games(os.path.join(folder, "g10k"), 10000, lambda i: 1024)]
        build = [program, "-o", "out.gba", *games]
        reference = ["sh", "-c", 'cat "$@" > reference.gba && sync -f reference.gba', "sh",
                     "pellicor.gba", *games]
        for args in (build, reference):
            checked(runner, args, folder)  # once each: inputs in memory, an older output to replace
        ours, theirs, ratio, ratios, peak = paired(runner, build, reference, folder, rounds)
        missed |= ratio > 1.3 or peak > 16 * MIB
        print(f"build of 10,000 games of 1 KiB: {ours * 1000:.0f} ms, cat + sync -f: "
              f"{theirs * 1000:.0f} ms (medians of {rounds}); per-round ratios "
              + " ".join(f"{r:.2f}" for r in ratios))
        print(f"build time_ratio: {ratio:.2f} (target <= 1.3, {verdict(ratio, 1.3)})")
        print(f"build peak memory: {peak / MIB:.1f} MiB (target <= 16, "
              f"{verdict(peak, 16 * MIB)})")

        if shutil.which("strace"):
            few = system_calls([program, "-o", "calls.gba", *games[:1000]], folder)
            many = system_calls([program, "-o", "calls.gba", *games], folder)
            print(f"system calls per game: {(many - few) / 9000:.2f} "
                  f"({few} for 1,000 games, {many} for 10,000)")

        # The manifest of the same compilation, written by --extract, built from.
        checked(runner, [program, "--extract", "x10k", "out.gba"], folder)
        manifest = [program, "--manifest", "x10k/manifest.json", "-o", "again.gba"]
        checked(runner, manifest, folder)
        ours, theirs, ratio, ratios, peak = paired(runner, manifest, build, folder, 5)
        missed |= peak > 12 * MIB or ratio > 1.1
        print(f"--manifest build of 10,000 games: {ours * 1000:.0f} ms against {theirs * 1000:.0f}"
              f" ms from the command line (ratio {ratio:.2f}, target <= 1.1, "
              f"{verdict(ratio, 1.1)}); peak memory {peak / MIB:.1f} MiB "
              f"(target <= 12, {verdict(peak, 12 * MIB)})")
        shutil.rmtree(os.path.join(folder, "x10k"))

        # A new folder for each run: replacing thousands of files just replaced costs the file
        # system more than making them, whatever the program does.
        with open(os.path.join(folder, "small.gba"), "wb") as file:
            file.write(os.urandom(16 * 1024))
        per_game = {}
        for count in (1000, 4000):
            times, peak = [], 0
            for turn in range(3):
                out = os.path.join(folder, f"each{count}-{turn}")
                os.mkdir(out)
                elapsed, memory = checked(
                    runner, [program, "--emulator", "small.gba", "--each", out, *games[:count]],
                    folder)
                times.append(elapsed)
                peak = max(peak, memory)
            per_game[count] = statistics.median(times) / count
            print(f"--each of {count:,} games: {statistics.median(times) * 1000:.0f} ms "
                  f"(median of 3), peak memory {peak / MIB:.1f} MiB")
        growth = per_game[4000] / per_game[1000]
        missed |= growth > 1.3
        print(f"--each growth (time per game, 4,000 over 1,000): {growth:.2f} (target <= 1.3, "
              f"{verdict(growth, 1.3)})")
        for name in os.listdir(folder):
            if name.startswith("each"):
                shutil.rmtree(os.path.join(folder, name))

        more = games + [os.path.relpath(name, folder) for name in write_games(
            os.path.join(folder, "g30k"), 20000, lambda i: 1024)]
        peak = max(checked(runner, [program, "-o", "out30k.gba", *more], folder)[1]
                   for _ in range(3))
        missed |= peak > 24 * MIB
        print(f"build of 30,000 games of 1 KiB: peak memory {peak / MIB:.1f} MiB (target <= 24, "
              f"{verdict(peak, 24 * MIB)})")
        shutil.rmtree(os.path.join(folder, "g30k"))
        os.remove(os.path.join(folder, "out30k.gba"))

        sizes = random.Random(2000)
        lengths = [sizes.randint(1024, 16384) for _ in range(2000)]
        small = [os.path.relpath(name, folder)
                 for name in write_games(os.path.join(folder, "g2k"), 2000, lambda i: lengths[i])]
        checked(runner, [program, "-o", "two.gba", *small], folder)
        extract = [program, "--extract", "x", "two.gba"]
        copy = ["sh", "-c", "cp -r g2k x && sync -f x"]

        def fresh():
            shutil.rmtree(os.path.join(folder, "x"), ignore_errors=True)

        ours, theirs, ratio, ratios, _ = paired(runner, extract, copy, folder, rounds, fresh)
        missed |= ratio > 1.5
        print(f"--extract of 2,000 games: {ours * 1000:.0f} ms, cp -r + sync -f: "
              f"{theirs * 1000:.0f} ms (medians of {rounds}); per-round ratios "
              + " ".join(f"{r:.2f}" for r in ratios))
        print(f"extract time_ratio: {ratio:.2f} (target <= 1.5, {verdict(ratio, 1.5)})")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
