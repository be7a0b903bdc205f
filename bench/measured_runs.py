"""What the command-line benchmarks share: their command line, one process measured whole by
run_measured, files of random bytes and a target's verdict."""
import os
import subprocess
import sys

MIB = 1 << 20


class Runner:
    """Starts each process under run_measured (see run_measured.c), which measures it whole."""

    def __init__(self, run_measured):
        self.run_measured = run_measured

    def run(self, args, folder):
        """Wall time in seconds, peak memory in bytes and exit status of one process, and what
        it wrote to standard error."""
        done = subprocess.run([self.run_measured, *args], cwd=folder, capture_output=True)
        elapsed, peak, status = done.stdout.split()
        return (float(elapsed), int(peak) * 1024, int(status),
                done.stderr.decode("utf-8", "replace"))


def arguments(usage):
    """RUN_MEASURED PELLICOR_BUILD [ROUNDS] from the command line: a Runner, the program's path
    and the rounds (9 unless given). When they are not there, prints usage and exits with
    status 2."""
    if len(sys.argv) not in (3, 4):
        print(usage)
        sys.exit(2)
    rounds = int(sys.argv[3]) if len(sys.argv) == 4 else 9
    return Runner(os.path.abspath(sys.argv[1])), os.path.abspath(sys.argv[2]), rounds


def write_random(path, size):
    with open(path, "wb") as file:
        for _ in range(size // MIB):
            file.write(os.urandom(MIB))
        file.write(os.urandom(size % MIB))


def verdict(value, target):
    return "met" if value <= target else "MISSED"
