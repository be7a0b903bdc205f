// The fixture of the dialog's tests: a fresh folder as the current directory, a fresh process
// context, and the dialog opened on the scripted host, with small readers for its controls.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/build_profile.h"
#include "platform/scripted/scripted_host.h"
#include "res/resource.h"
#include "ui/builder_dlg.h"
#include "ui/process_context.h"

namespace ui::testing {

class DialogTest : public ::testing::Test {
  protected:
    DialogTest();
    ~DialogTest() override;

    // Opens the dialog as the program does, after the settings file was prepared.
    void Open(const core::BuildProfile& profile = core::kPellicorProfile);

    // Files in the test's folder (relative names) or anywhere (absolute names).
    std::string MakeFile(const std::string& name, std::size_t size, char fill = 'g');
    std::string Path(const std::string& name) const;
    void WriteSettings(std::string_view text);
    std::string ReadSettings() const;
    // A settings value as the program would read it; nothing when the key is missing.
    std::optional<std::string> Setting(std::string_view section, std::string_view key) const;

    // A person adds these files through the add chooser and confirms.
    void AddThroughChooser(const std::vector<std::string>& paths, std::size_t filterIndex = 0);
    void QueueChosen(const std::vector<std::string>& paths, std::size_t filterIndex = 0);

    // What the window shows.
    const std::string& Text(int id) const;
    int Check(int id) const;
    bool Enabled(int id) const;
    std::vector<std::string> Titles() const;
    int Selection() const;
    platform::Rect Window() const { return host.windowRect(*dialog); }

    std::filesystem::path folder;  // the current directory at start
    ProcessContext context;
    platform::ScriptedHost host;
    std::unique_ptr<CBuilderDlg> dialog;

  private:
    std::filesystem::path previous_;
};

}  // namespace ui::testing
