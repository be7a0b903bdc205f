// Fuzzing manifests: any bytes as the manifest --manifest reads. Reading never fails but with a
// message and a usage or input status; a manifest that is taken names only files inside its own
// folder, every one of which opens, and tells nothing on the way. It is then built as --manifest
// builds it, through every check a build makes: the build succeeds or says why not, the manifest
// is never replaced, and what is written is a compilation of as many entries as it names.
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>

#include "base/path.h"
#include "cli/exit_status.h"
#include "cli/manifest_read.h"
#include "core/build_profile.h"
#include "core/compilation_reader.h"
#include "fuzz_input.h"
#include "scratch_folder.h"

namespace {

// The files the seeds name, made once, beside the manifest and in a folder below it.
void MakeFiles() {
    static const bool made = [] {
        fuzz::WriteScratchFile("emu.gba", std::string(1001, 'e'));
        fuzz::WriteScratchFile("empty.gba", "");
        fuzz::WriteScratchFile("splash.bin", std::string(76800, 's'));
        fuzz::WriteScratchFile("bios.bin", std::string(64, 'b'));
        fuzz::WriteScratchFile("a.bin", std::string(100, 'a'));
        return true;
    }();
    (void)made;
}

bool InsideScratch(const std::string& path) {
    const std::string& folder = fuzz::ScratchFolder();
    if (!path.starts_with(folder) || path.size() <= folder.size() ||
        !base::IsPathSeparator(path[folder.size()])) {
        return false;
    }
    for (std::size_t start = folder.size() + 1; start <= path.size();) {
        std::size_t end = start;
        while (end < path.size() && !base::IsPathSeparator(path[end])) {
            ++end;
        }
        if (std::string_view(path).substr(start, end - start) == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MakeFiles();
    const std::string path = fuzz::WriteScratchFile(
        "manifest.json", std::string_view(reinterpret_cast<const char*>(data), size));
    cli::Options options;
    options.manifest = path;
    options.output = "unused.gba";
    std::ostringstream messages;
    cli::Reporter reporter("pellicor-build", messages);
    const int status = cli::ReadManifest(core::kPellicorProfile, options, reporter);

    FUZZ_CHECK(status == cli::kExitSuccess || status == cli::kExitUsage ||
               status == cli::kExitFailure);
    FUZZ_CHECK((status == cli::kExitSuccess) == messages.str().empty());
    if (status != cli::kExitSuccess) {
        // One line each, naming the manifest.
        const std::string text = messages.str();
        FUZZ_CHECK(text.ends_with('\n'));
        FUZZ_CHECK(text.starts_with("pellicor-build: error: "));
        return 0;
    }
    FUZZ_CHECK(options.emulator && InsideScratch(*options.emulator));
    for (const auto* named : {&options.splash, &options.bios1, &options.bios2}) {
        FUZZ_CHECK(!*named || InsideScratch(**named));
    }
    for (const cli::GameArgument& game : options.games) {
        FUZZ_CHECK(InsideScratch(game.path));
        FUZZ_CHECK(!game.options.title || game.options.title->size() <= 31);
        FUZZ_CHECK(!game.options.title || game.options.title->find('\0') == std::string::npos);
    }
    FUZZ_CHECK(!options.biosGames || options.bios1 || options.bios2);

    cli::Options build;
    build.manifest = path;
    build.output = fuzz::ScratchFolder() + "/built.gba";
    build.force = (size & 1) != 0;  // a file left by an earlier input is a compilation, or kept
    std::filesystem::remove(*build.output);
    std::ostringstream out;
    std::ostringstream buildMessages;
    cli::Reporter buildReporter("pellicor-build", buildMessages);
    const int built = cli::RunManifestBuild(core::kPellicorProfile, build, out, buildReporter);
    FUZZ_CHECK(built == cli::kExitSuccess || built == cli::kExitFailure);
    FUZZ_CHECK((built == cli::kExitSuccess) == buildMessages.str().empty() ||
               buildMessages.str().find(": warning: ") != std::string::npos);
    FUZZ_CHECK(fuzz::ReadWholeFile(path) ==
               std::string_view(reinterpret_cast<const char*>(data), size));
    if (built == cli::kExitSuccess) {
        std::size_t expected = options.games.size() + (options.bios1 ? 1 : 0) +
                               (options.bios2 ? 1 : 0) + (options.biosGames ? 1 : 0);
        const core::ReadResult read = core::ReadCompilationFile(
            *build.output, {core::kPellicorProfile.entryMagic, std::nullopt},
            [](const core::Block&) { return true; });
        // A compilation of no entry is no compilation the reader finds.
        FUZZ_CHECK(expected == 0 ? !read.ok() : read.ok() && read.entries == expected);
    }
    return 0;
}
