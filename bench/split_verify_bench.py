#!/usr/bin/env python3
"""--verify and --split of the command-line builder, each against the same build without it in
the same run, every process measured whole (wall time and peak memory, by run_measured):

  verify   pellicor-build -o --verify of a 32 MiB compilation (a 256 KiB emulator image and
           games of 1 to 7 MiB) against the same build without --verify. Both end with the
           output on the disk (the build's fsync before its rename); --verify then drops the
           file's cached pages and reads it back from the disk. time_ratio = median of the
           per-round ratios (target <= 2). Measured twice: with the inputs in memory, and with
           the inputs' cached pages dropped before each run (posix_fadvise DONTNEED), so that
           both runs read them from the disk too.
  split    pellicor-build -o --split 32M of 200 MiB of games (about seven parts) against the same
           games built as one compilation: time_ratio = median of the per-round ratios (target
           <= 1.3), with the inputs in memory.

Each pair runs in turns, in alternating order, and the median of the rounds' ratios is taken, as
the disk of a shared machine varies from second to second. The files (about 700 MiB) go to a
fresh folder under TMPDIR, removed at the end.

Usage: split_verify_bench.py RUN_MEASURED PELLICOR_BUILD [ROUNDS]
"""
import os
import random
import statistics
import sys
import tempfile

from measured_runs import MIB, arguments, verdict, write_random


def checked(runner, args, folder):
    elapsed, peak, status, error = runner.run(args, folder)
    if status != 0:
        raise RuntimeError(f"{args}: status {status}: {error}")
    return elapsed, peak


def drop_cache(paths):
    """Puts the files on the disk and lets go of their cached pages."""
    for path in paths:
        fd = os.open(path, os.O_RDONLY)
        try:
            os.fsync(fd)
            os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
        finally:
            os.close(fd)


def compare(runner, name, measured, reference, folder, rounds, before=None):
    """Runs both in turns; the median ratio and the medians of each."""
    ratios, times, memory = [], {id(measured): [], id(reference): []}, 0
    for turn in range(rounds):
        pair = [measured, reference]
        for args in pair if turn % 2 == 0 else reversed(pair):
            if before:
                before()
            elapsed, peak = checked(runner, args, folder)
            times[id(args)].append(elapsed)
            if args is measured:
                memory = max(memory, peak)
        ratios.append(times[id(measured)][-1] / times[id(reference)][-1])
    ratio = statistics.median(ratios)
    print(f"{name}: {statistics.median(times[id(measured)]):.3f} s against "
          f"{statistics.median(times[id(reference)]):.3f} s (medians of {rounds}), peak "
          f"{memory / MIB:.1f} MiB; per-round ratios " + " ".join(f"{r:.2f}" for r in ratios))
    return ratio


def main():
    runner, program, rounds = arguments(__doc__)
    chooser = random.Random(1)
    missed = False
    with tempfile.TemporaryDirectory(prefix="split_verify_bench.") as folder:
        write_random(os.path.join(folder, "pellicor.gba"), 256 * 1024)

        # Games that fill 32 MiB but for a little room.
        games, total = [], 256 * 1024
        while True:
            size = chooser.randrange(1 * MIB, 7 * MIB) | 1
            if total + size + 64 + 3 > 32 * MIB - 64 * 1024:
                break
            name = f"v{len(games)}.ngp"
            write_random(os.path.join(folder, name), size)
            games.append(name)
            total += size + 64 + 3
        plain = [program, "-o", "out.gba", *games]
        verified = [program, "-o", "out.gba", "--verify", *games]
        checked(runner, plain, folder)  # an older output to replace, and the inputs in memory
        ratio = compare(runner, "verify, inputs in memory", verified, plain, folder, rounds)
        missed |= ratio > 2
        print(f"verify time_ratio: {ratio:.2f} (target <= 2, {verdict(ratio, 2)})")
        inputs = [os.path.join(folder, name) for name in ["pellicor.gba", *games]]
        ratio = compare(runner, "verify, inputs read from the disk", verified, plain, folder,
                        rounds, before=lambda: drop_cache(inputs))
        missed |= ratio > 2
        print(f"verify cold time_ratio: {ratio:.2f} (target <= 2, {verdict(ratio, 2)})")

        # 200 MiB of games of 1 to 12 MiB.
        split_games, total = [], 0
        while total < 200 * MIB:
            size = min(chooser.randrange(1 * MIB, 12 * MIB) | 1, 200 * MIB - total)
            name = f"s{len(split_games)}.ngp"
            write_random(os.path.join(folder, name), size)
            split_games.append(name)
            total += size
        one = [program, "-o", "one.gba", *split_games]
        parts = [program, "-o", "part.gba", "--split", "32M", *split_games]
        checked(runner, one, folder)
        checked(runner, parts, folder)
        count = len([name for name in os.listdir(folder) if name.startswith("part-")])
        print(f"split: {len(split_games)} games, {total / MIB:.0f} MiB, into {count} parts")
        ratio = compare(runner, "split", parts, one, folder, rounds)
        missed |= ratio > 1.3
        print(f"split time_ratio: {ratio:.2f} (target <= 1.3, {verdict(ratio, 1.3)})")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
