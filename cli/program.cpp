// Dispatch of a command line to help, version, the listing, the extraction or the build.
#include "cli/program.h"

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "exit_status.h"
#include "game_patterns.h"
#include "manifest_read.h"
#include "messages.h"
#include "options.h"
#include "run_build.h"
#include "run_list.h"

#ifndef PELLICOR_VERSION
// Stands in when the build defines no version, so that this file still compiles; --version then
// prints the program's name followed by "unknown".
#define PELLICOR_VERSION "unknown"
#endif

namespace cli {
namespace {

// The window shows the BIOS captions with blanks for alignment; one blank reads better here.
std::string OneBlank(std::string_view text) {
    // A blank is copied only when the last character kept is not one, so "a   b" becomes "a b". A
    // run at either end shrinks to one blank and is not trimmed away, and only ' ' counts: a tab
    // is copied as it is.
    std::string result;
    for (const char c : text) {
        // The empty test must come before back(), which is undefined on an empty string; it also
        // lets a leading blank through.
        if (c != ' ' || result.empty() || result.back() != ' ') {
            result += c;
        }
    }
    return result;
}

// One text serves both programs: the program name comes from the caller, the title, emulator file
// and BIOS captions from the profile. The limits it quotes, such as 31 bytes or 0 to 9999, are
// plain text that nothing here ties to the code that enforces them, so a change there has to be
// repeated here.
void PrintHelp(const core::BuildProfile& profile, std::string_view name, std::ostream& out) {
    out << "Usage: " << name << " -o OUT [options] [per-game options] GAME...\n"
        << "       " << name << " --each DIR [options] [per-game options] GAME...\n"
        << "       " << name << " --manifest FILE -o OUT [--split SIZE] [--verify] [--force]\n"
        << "       " << name << " --list FILE [--json] [--verify] [--emulator FILE]\n"
        << "       " << name << " --extract DIR [--force] [--emulator FILE] FILE\n"
        << "\n"
        << "Builds a " << profile.windowTitle << " compilation from " << profile.emulatorFile
        << " in the current folder\nand the GAMEs in the order given, lists the blocks of one, "
           "or extracts them.\n"
        << "\n"
        << "Options:\n"
        << "  -o, --output OUT    write the compilation to OUT, replacing it\n"
        << "  --each DIR          write one compilation per game into the folder DIR, named\n"
        << "                      after the game with its extension replaced by .gba\n"
        << "  --split SIZE        with -o C.gba: as many compilations of at most SIZE (4M, 8M,\n"
        << "                      16M or 32M; m and MiB alike) as the games need: C-1.gba,\n"
        << "                      C-2.gba, ...\n"
        << "  --verify            read each output back from the disk and compare; with\n"
        << "                      --list: give each block's CRC-32\n"
        << "  --emulator FILE     the emulator image, instead of " << profile.emulatorFile
        << " in the\n                      current folder\n"
        << "  --splash FILE       the splash bitmap (76800 bytes)\n"
        << "  --bios1 FILE        the first BIOS image (" << OneBlank(profile.bios1Caption) << ")\n"
        << "  --bios2 FILE        the second BIOS image (" << OneBlank(profile.bios2Caption)
        << ")\n"
        << "  --bios-games        add the empty slot when a BIOS image is used\n"
        << "  --settings FILE     take the paths, \"BIOS games\" and the remembered games from\n"
        << "                      the settings file FILE (NGP.ini); it is never written\n"
        << "  --manifest FILE     build what the manifest FILE says (as --extract writes it),\n"
        << "                      its files named relative to its folder\n"
        << "  --list FILE         print the blocks of the compilation FILE\n"
        << "  --json              with --list: print its manifest, as --extract writes it\n"
        << "  --extract DIR       write every block of the compilation FILE into the folder DIR\n"
        << "                      (made if need be), with its manifest as manifest.json\n"
        << "  --force             with --extract: replace files that are there already; with\n"
        << "                      a build: replace an output that is no compilation of this\n"
        << "                      program (one that is not is kept otherwise)\n"
        << "  -h, --help, /?      print this help\n"
        << "  --version           print the version\n"
        << "\n"
        << "Per-game options, for the next GAME only:\n"
        << "  --title TEXT        the title, at most 31 bytes of UTF-8\n"
        << "  --title-escaped TEXT  the title as --list shows it: \\xHH for any byte\n"
        << "  --pal               PAL timing\n"
        << "  --machine MACHINE   sms, sms2 or gamegear\n"
        << "  --follow-mem        follow memory rather than the sprite\n"
        << "  --follow-value N    the follow value, 0 to 9999\n"
        << "\n"
        << "Options come in any order, and one that takes a value is given once.\n"
        << "Every file named must be there and of a size it can have, or nothing is built.\n"
        << "An empty FILE for --splash, --bios1 or --bios2 means none.\n"
        << "Exit status: 0 on success, 1 when a build, listing or extraction failed,\n"
        << "2 on a usage error or a manifest that is not one.\n";
}

}  // namespace

// Parses, runs one command, then takes every outcome through the same two closing steps: the hint
// after a usage error and the flush of out. No path returns early, so a new command should set
// status and break to keep both steps. Entries of literal stand at the same index as the argument
// they describe.
int RunProgram(const core::BuildProfile& profile, std::string_view programName,
               std::span<const std::string_view> args, std::ostream& out, std::ostream& err,
               const std::vector<bool>& literal) {
    ParseResult parsed = ParseOptions(args);
    Reporter reporter(programName, err);
    // Help and Version leave this as it is; the other commands overwrite it with their own result.
    int status = kExitSuccess;
    if (!parsed.ok()) {
        reporter.error(parsed.error);
        status = kExitUsage;
    } else {
        // There is no default case, so a compiler that warns about unhandled enumerators can point
        // here when Command gains a value.
        switch (parsed.options.command) {
            case Command::Help:
                PrintHelp(profile, programName, out);
                break;
            case Command::Version:
                out << programName << ' ' << PELLICOR_VERSION << '\n';
                break;
            case Command::List:
                status = RunList(profile, parsed.options, out, reporter);
                break;
            case Command::Extract:
                status = RunExtract(profile, parsed.options, out, reporter);
                break;
            case Command::Build:
                // Runs before the choice between the two builds, so both get the games after this
                // step. A returned text is the reason to stop: nothing is built, and the status is
                // a failure and not a usage error, so no help hint follows. The break leaves the
                // switch, which still lets the closing steps run.
                if (auto unmatched = ExpandGamePatterns(parsed.options.games, literal)) {
                    reporter.error(*unmatched);
                    status = kExitFailure;
                    break;
                }
                // A manifest that was given decides alone which build runs, even if its path is an
                // empty string, because only the presence of the optional is tested.
                status = parsed.options.manifest
                             ? RunManifestBuild(profile, parsed.options, out, reporter)
                             : RunBuild(profile, parsed.options, out, reporter);
                break;
        }
    }
    // A manifest's errors are mended in the manifest: the options' help has nothing for them.
    if (status == kExitUsage && (!parsed.ok() || !parsed.options.manifest)) {
        err << "Try '" << programName << " --help' for more.\n";
    }
    // A listing or summary that could not be written is a failure, not a success.
    if (!out.flush() && status == kExitSuccess) {
        reporter.error("can't write to standard output");
        status = kExitFailure;
    }
    return status;
}

// Splits each argument into its text and its literal flag, in two lists filled in step so that one
// index serves both. The texts are views and own nothing, so the caller's arguments must stay
// alive until RunProgram returns.
int Main(const core::BuildProfile& profile, std::string_view programName,
         std::span<const core::fs::ProgramArgument> arguments) {
    // Covers the two lists as well as the run, so running out of memory while filling them also
    // ends in a message and a failure status.
    try {
        std::vector<std::string_view> args;
        std::vector<bool> literal;
        for (const core::fs::ProgramArgument& argument : arguments) {
            args.push_back(argument.text);
            literal.push_back(argument.literal);
        }
        return RunProgram(profile, programName, args, std::cout, std::cerr, literal);
    } catch (const std::exception& failure) {
        // Written to std::cerr directly, because the Reporter belongs to RunProgram and is gone
        // once an exception has left it.
        std::cerr << programName << ": error: " << failure.what() << '\n';
        return kExitFailure;
    }
}

}  // namespace cli
