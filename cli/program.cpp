// Dispatch of a command line to help, version, the listing or the build.
#include "cli/program.h"

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "cli/listing.h"
#include "cli/options.h"
#include "cli/run_build.h"

#ifndef PELLICOR_VERSION
#define PELLICOR_VERSION "unknown"
#endif

namespace cli {
namespace {

// The window shows the BIOS captions with blanks for alignment; one blank reads better here.
std::string OneBlank(std::string_view text) {
    std::string result;
    for (const char c : text) {
        if (c != ' ' || result.empty() || result.back() != ' ') {
            result += c;
        }
    }
    return result;
}

void PrintHelp(const core::BuildProfile& profile, std::string_view name, std::ostream& out) {
    out << "Usage: " << name << " -o OUT [options] [per-game options] GAME...\n"
        << "       " << name << " --each DIR [options] [per-game options] GAME...\n"
        << "       " << name << " --list FILE\n"
        << "\n"
        << "Builds a " << profile.windowTitle << " compilation from " << profile.emulatorFile
        << " in the current folder\nand the GAMEs in the order given, or lists the blocks of "
           "one.\n"
        << "\n"
        << "Options:\n"
        << "  -o, --output OUT    write the compilation to OUT, replacing it\n"
        << "  --each DIR          write one compilation per game into DIR, named after the\n"
        << "                      game with its extension replaced by .gba\n"
        << "  --splash FILE       the splash bitmap (76800 bytes)\n"
        << "  --bios1 FILE        the first BIOS image (" << OneBlank(profile.bios1Caption) << ")\n"
        << "  --bios2 FILE        the second BIOS image (" << OneBlank(profile.bios2Caption)
        << ")\n"
        << "  --bios-games        add the empty slot when a BIOS image is used\n"
        << "  --settings FILE     take the paths, \"BIOS games\" and the remembered games from\n"
        << "                      the settings file FILE (NGP.ini); it is never written\n"
        << "  --list FILE         print the blocks of the compilation FILE\n"
        << "  -h, --help          print this help\n"
        << "  --version           print the version\n"
        << "\n"
        << "Per-game options, for the next GAME only:\n"
        << "  --title TEXT        the title, at most 31 bytes\n"
        << "  --pal               PAL timing\n"
        << "  --machine MACHINE   sms, sms2 or gamegear\n"
        << "  --follow-mem        follow memory rather than the sprite\n"
        << "  --follow-value N    the follow value, 0 to 9999\n"
        << "\n"
        << "An empty FILE for --splash, --bios1 or --bios2 means none.\n"
        << "Exit status: 0 on success, 1 when the build or listing failed, 2 on a usage error.\n";
}

int RunList(const core::BuildProfile& profile, const std::string& path, std::ostream& out,
            std::ostream& err) {
    const Listing listing =
        ListCompilationFile(path, profile.entryMagic, EmulatorImageLength(profile));
    if (!listing.ok()) {
        err << "error: " << path << ": " << listing.error << '\n';
        return kExitFailure;
    }
    for (const Block& block : listing.blocks) {
        out << FormatBlock(block) << '\n';
    }
    return kExitSuccess;
}

}  // namespace

int RunProgram(const core::BuildProfile& profile, std::string_view programName,
               std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
    const ParseResult parsed = ParseOptions(args);
    int status = kExitSuccess;
    if (!parsed.ok()) {
        err << "error: " << parsed.error << '\n';
        status = kExitUsage;
    } else {
        switch (parsed.options.command) {
            case Command::Help:
                PrintHelp(profile, programName, out);
                break;
            case Command::Version:
                out << programName << ' ' << PELLICOR_VERSION << '\n';
                break;
            case Command::List:
                status = RunList(profile, parsed.options.listFile, out, err);
                break;
            case Command::Build:
                status = RunBuild(profile, parsed.options, out, err);
                break;
        }
    }
    if (status == kExitUsage) {
        err << "Try '" << programName << " --help' for more.\n";
    }
    // A listing or summary that could not be written is a failure, not a success.
    if (!out.flush() && status == kExitSuccess) {
        err << "error: can't write to standard output\n";
        status = kExitFailure;
    }
    return status;
}

int Main(const core::BuildProfile& profile, std::string_view programName,
         std::span<const std::string> arguments) {
    try {
        const std::vector<std::string_view> args(arguments.begin(), arguments.end());
        return RunProgram(profile, programName, args, std::cout, std::cerr);
    } catch (const std::exception& failure) {
        std::cerr << "error: " << failure.what() << '\n';
        return kExitFailure;
    }
}

}  // namespace cli
