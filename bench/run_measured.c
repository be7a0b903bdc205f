/* Runs one program and prints its wall time in seconds, its peak memory in KiB and its exit
 * status, for the benchmark scripts. The program is started from this small process, not from
 * the script's interpreter: a child's peak memory counts what it held before exec too, so a
 * child of a large process would be charged with that process's memory. The program's standard
 * output goes to the null device; its standard error stays.
 * Usage: run_measured PROGRAM [ARGUMENT...] */
#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double Now(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: run_measured PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    const double began = Now();
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null < 0 || dup2(null, 1) < 0) {
            _exit(127);
        }
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    if (child < 0 || wait4(child, &status, 0, &usage) != child) {
        perror("run_measured");
        return 2;
    }
    const double elapsed = Now() - began;
    printf("%.6f %ld %d\n", elapsed, usage.ru_maxrss,
           WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    return 0;
}
