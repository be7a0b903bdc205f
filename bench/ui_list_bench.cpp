// The game list through the dialog (on the scripted host) against the core doing the same work
// directly, in the same run: adding by one drop, the start-up reload of the remembered list,
// sorting and building. Counters named *_ratio are the dialog's time over the reference's.
//   drop of 2,000 games          drop_ratio   <= 1.3
//   reload of 5,000 games        reload_ratio <= 1.5
//   10,000 games: drop, drop + sort, reload (same targets), and "Save ..." up to its "Done!"
//   against BuildCompilation of the same entries: build_ratio <= 1.25
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/path.h"
#include "core/builder.h"
#include "core/rom_entry.h"
#include "core/settings.h"
#include "core/settings_memory.h"
#include "core_bench_fixture.h"
#include "platform/scripted/scripted_host.h"
#include "res/resource.h"
#include "ui/builder_dlg.h"
#include "ui/process_context.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kGameSize = 512;

// A folder of small games and a stand-in emulator image, as the current directory.
class GameFolder {
  public:
    explicit GameFolder(int games) : previous_(fs::current_path()) {
        fs::current_path(folder_.path());
        core_bench::WritePatternFile(folder_.file("pellicor.gba"), 64 << 10, 7);
        fs::create_directory(folder_.file("games"));
        for (int i = 0; i < games; ++i) {
            const std::string name = "Game " + std::to_string(i) + " (Europe).ngp";
            names_.push_back(name);
            paths_.push_back(base::JoinPath(folder_.file("games"), name));
            core_bench::WritePatternFile(paths_.back(), kGameSize, static_cast<std::uint32_t>(i));
        }
    }
    ~GameFolder() { fs::current_path(previous_); }

    const std::vector<std::string>& paths() const { return paths_; }
    std::string file(const std::string& name) const { return folder_.file(name); }

    // What the dialog's adds amount to: one entry made for each file.
    double MakeEntriesDirectly() const {
        const auto directory = std::make_shared<const std::string>(folder_.file("games"));
        const core::SettingsMemory memory;
        std::vector<core::RomEntry> entries;
        entries.reserve(names_.size());
        return core_bench::Seconds([&] {
            for (const std::string& name : names_) {
                entries.push_back(*core::MakeRomEntry(directory, name, memory));
            }
            benchmark::DoNotOptimize(entries.data());
        });
    }

    void WriteRememberedList() const {
        std::vector<std::pair<std::string, std::string>> keys;
        keys.emplace_back("count", std::to_string(paths_.size()));
        for (std::size_t i = 0; i < paths_.size(); ++i) {
            keys.emplace_back(std::to_string(i), paths_[i]);
        }
        const core::SettingsFile settings(folder_.file("NGP.ini"));
        settings.writeStrings(core::kSectionRomList, keys);
    }

  private:
    core_bench::TempFolder folder_;
    fs::path previous_;
    std::vector<std::string> names_;
    std::vector<std::string> paths_;
};

// One run of the program's dialog on the scripted host.
struct OpenDialog {
    ui::ProcessContext context;
    platform::ScriptedHost host;
    std::unique_ptr<ui::CBuilderDlg> dialog;

    double Open() {
        dialog = std::make_unique<ui::CBuilderDlg>(core::kPellicorProfile, context);
        return core_bench::Seconds([&] { dialog->open(host); });
    }
    double Drop(const std::vector<std::string>& paths) {
        return core_bench::Seconds([&] { host.drop(res::IDC_GAMELIST, paths); });
    }
    int Count() const { return dialog->item<platform::ListBox>(res::IDC_GAMELIST)->getCount(); }
};

// Times `listWork` (which gets a fresh dialog on the scripted host and returns the seconds it
// measured) against making the same entries directly, and reports the ratio as `counter`.
template <typename Work>
void AgainstDirect(benchmark::State& state, const GameFolder& folder, const char* counter,
                   Work listWork) {
    double listTime = 0;
    double directTime = 0;
    for (auto _ : state) {
        OpenDialog run;
        const double t = listWork(run);
        if (run.Count() != static_cast<int>(folder.paths().size())) {
            state.SkipWithError("the list does not hold every game");
        }
        listTime += t;
        state.SetIterationTime(t);
        directTime += folder.MakeEntriesDirectly();
    }
    state.counters[counter] = listTime / directTime;
}

void DropAgainstDirect(benchmark::State& state) {
    const GameFolder folder(static_cast<int>(state.range(0)));
    AgainstDirect(state, folder, "drop_ratio", [&](OpenDialog& run) {
        run.Open();
        return run.Drop(folder.paths());
    });
}

void ReloadAgainstDirect(benchmark::State& state) {
    const GameFolder folder(static_cast<int>(state.range(0)));
    folder.WriteRememberedList();
    AgainstDirect(state, folder, "reload_ratio", [](OpenDialog& run) { return run.Open(); });
}

void SortAfterDrop(benchmark::State& state) {
    const GameFolder folder(static_cast<int>(state.range(0)));
    AgainstDirect(state, folder, "drop_sort_ratio", [&](OpenDialog& run) {
        run.Open();
        return run.Drop(folder.paths()) +
               core_bench::Seconds([&] { run.host.click(res::IDC_SORT); });
    });
}

void SaveAgainstBuild(benchmark::State& state) {
    const GameFolder folder(static_cast<int>(state.range(0)));
    double saveTime = 0;
    double buildTime = 0;
    for (auto _ : state) {
        fs::current_path(folder.file(""));
        const auto directory = std::make_shared<const std::string>(folder.file("games"));
        const core::SettingsMemory memory;
        std::vector<core::RomEntry> entries;
        std::vector<const core::RomEntry*> list;
        for (const std::string& path : folder.paths()) {
            entries.push_back(
                *core::MakeRomEntry(directory, base::SplitPath(path)->fileName, memory));
        }
        for (const core::RomEntry& entry : entries) {
            list.push_back(&entry);
        }
        const core::SettingsFile settings(folder.file("NGP.ini"));
        buildTime += core_bench::Seconds([&] {
            std::string splash, bios1, bios2;
            core::BuildCompilation(core::kPellicorProfile, folder.file("core.GBA"), splash, bios1,
                                   bios2, list, true, false, settings,
                                   [](const core::BuildMessage&) {});
        });
        // A fresh start: no remembered list from the previous round's build.
        fs::remove(folder.file("NGP.ini"));
        OpenDialog run;
        run.Open();
        run.Drop(folder.paths());
        platform::ChooserOutcome chosen;
        chosen.confirmed = true;
        chosen.paths = {folder.file("window.GBA")};
        run.host.queueChooser(chosen);
        // To "Done!": the close that follows writes the settings and is not part of the build.
        const auto start = std::chrono::steady_clock::now();
        double t = 0;
        run.host.onMessageBox = [&](const platform::MessageBoxRequest&) {
            t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
        run.host.click(res::IDC_SAVE);
        if (!run.dialog->isEnded()) {
            state.SkipWithError("the build from the window did not finish");
        }
        saveTime += t;
        state.SetIterationTime(t);
    }
    state.counters["build_ratio"] = saveTime / buildTime;
}

BENCHMARK(DropAgainstDirect)->Arg(2000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ReloadAgainstDirect)
    ->Arg(5000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SortAfterDrop)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SaveAgainstBuild)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
