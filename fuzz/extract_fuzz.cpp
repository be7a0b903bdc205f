// Fuzzing --extract: any bytes as the compilation, into a folder that is missing, empty or holds
// files of the names it writes, with or without --force. An extraction never fails but with a
// message; without --force no file that was there changes; one that succeeds leaves a manifest
// that --manifest takes and builds into a compilation of the same length and entries.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/exit_status.h"
#include "cli/manifest_read.h"
#include "cli/options.h"
#include "cli/run_list.h"
#include "core/build_profile.h"
#include "core/compilation_reader.h"
#include "fuzz_input.h"
#include "scratch_folder.h"

namespace {

// Names an extraction may write, planted beforehand as files of other content.
constexpr std::string_view kPlanted[] = {"manifest.json", "00-emulator.gba", "00-leading-block.bin",
                                         "01-game.bin"};
constexpr std::string_view kPlantedContent = "planted before the extraction";

struct Shape {
    std::size_t entries = 0;
    std::int64_t length = -1;
};

// Read as the extraction read it: from the emulator image's end when it was named.
Shape ShapeOf(const std::string& path, std::optional<std::int64_t> emulatorLength) {
    Shape shape;
    const core::ReadResult read =
        core::ReadCompilationFile(path, {core::kPellicorProfile.entryMagic, emulatorLength},
                                  [](const core::Block&) { return true; });
    if (read.ok()) {
        shape.entries = read.entries;
        shape.length = read.length;
    }
    return shape;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    const std::uint8_t mode = input.byte();
    const bool force = (mode & 0x01) != 0;
    const bool folderMissing = (mode & 0x02) != 0;
    const bool namedEmulator = (mode & 0x04) != 0;
    const std::uint8_t planted = mode >> 4;

    const std::string& scratch = fuzz::ScratchFolder();
    const std::string folder = scratch + "/x";
    std::filesystem::remove_all(folder);
    const std::string compilation = fuzz::WriteScratchFile("c.gba", input.text(input.remaining()));
    const std::string emulator = fuzz::WriteScratchFile("emu.gba", "EMULATOR IMAGE..");
    std::vector<std::string> plantedPaths;
    if (!folderMissing) {
        std::filesystem::create_directory(folder);
        for (std::size_t i = 0; i < std::size(kPlanted); ++i) {
            if ((planted >> i & 1) != 0) {
                plantedPaths.push_back(
                    fuzz::WriteScratchFile("x/" + std::string(kPlanted[i]), kPlantedContent));
            }
        }
    }

    cli::Options options;
    options.command = cli::Command::Extract;
    options.listFile = compilation;
    options.extractFolder = folder;
    options.force = force;
    if (namedEmulator) {
        options.emulator = emulator;
    }
    std::ostringstream out;
    std::ostringstream messages;
    cli::Reporter reporter("pellicor-build", messages);
    const int status = cli::RunExtract(core::kPellicorProfile, options, out, reporter);

    FUZZ_CHECK(status == cli::kExitSuccess || status == cli::kExitFailure);
    FUZZ_CHECK(status == cli::kExitSuccess || !messages.str().empty());
    FUZZ_CHECK(status != cli::kExitSuccess || out.str().ends_with("\n"));
    if (!force) {
        for (const std::string& path : plantedPaths) {
            FUZZ_CHECK(fuzz::ReadWholeFile(path) == kPlantedContent);
        }
    }
    if (status != cli::kExitSuccess) {
        return 0;
    }

    // What was extracted builds again: the manifest is taken, and its build has the length and
    // the entries of the compilation it came from.
    cli::Options build;
    build.manifest = folder + "/manifest.json";
    build.output = scratch + "/again.gba";
    build.force = true;
    std::ostringstream buildOut;
    std::ostringstream buildMessages;
    cli::Reporter buildReporter("pellicor-build", buildMessages);
    const int built = cli::RunManifestBuild(core::kPellicorProfile, build, buildOut, buildReporter);
    if (built != cli::kExitSuccess) {
        std::fputs(buildMessages.str().c_str(), stderr);
    }
    FUZZ_CHECK(built == cli::kExitSuccess);
    const auto emulatorLength =
        namedEmulator ? std::optional<std::int64_t>(16) : std::optional<std::int64_t>();
    const Shape before = ShapeOf(compilation, emulatorLength);
    const Shape after = ShapeOf(*build.output, emulatorLength);
    FUZZ_CHECK(before.length >= 0);
    FUZZ_CHECK(after.length == before.length);
    FUZZ_CHECK(after.entries == before.entries);
    return 0;
}
