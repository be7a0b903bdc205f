// Built as a program on the command-line library is (app/command_main.cpp), with the header the
// layering test names in PELLICOR_PROBE_HEADER: one of another library's own headers must not
// be found, a public one must.
#include PELLICOR_PROBE_HEADER

int main() {
    return 0;
}
