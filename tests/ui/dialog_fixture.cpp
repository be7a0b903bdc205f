// The fixture of the dialog's tests.
#include "tests/ui/dialog_fixture.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "core/settings_file.h"
#include "tests/support/files.h"

namespace ui::testing {

namespace fs = std::filesystem;

// Gives a test a temporary folder as its current directory and puts the previous directory back at
// the end. Open builds the dialog on the shared context and opens it on the scripted host. The
// control readers go through the dialog pointer, so Open has to come before them. The settings
// helpers work on NGP.ini in that folder: a test prepares it before Open and reads it back after
// acting on the dialog.
DialogTest::DialogTest() : previous_(fs::current_path()) {
    const std::string made = test_support::MakeTempFolder("ui-test");
    if (made.empty()) {
        ADD_FAILURE() << "no temporary folder";
        return;
    }
    folder = made;
    fs::current_path(folder);
}

DialogTest::~DialogTest() {
    // The dialog is destroyed while the test's folder still exists and is still the current
    // directory.
    dialog.reset();
    // Some systems refuse to delete a process's current directory, so it is left before the
    // removal.
    fs::current_path(previous_);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

void DialogTest::Open(const core::BuildProfile& profile) {
    // An earlier chooser of the same test may have moved the current directory.
    fs::current_path(folder);
    // On a second Open the new dialog is built before the assignment destroys the old one; context
    // and host carry over.
    dialog = std::make_unique<CBuilderDlg>(profile, context);
    dialog->open(host);
}

std::string DialogTest::Path(const std::string& name) const {
    // Names are written with '/' in the tests; the program joins with the system's separator.
    const fs::path path = fs::path(name).make_preferred();
    return (path.is_absolute() ? path : folder / path).string();
}

std::string DialogTest::MakeFile(const std::string& name, std::size_t size, char fill) {
    const std::string path = Path(name);
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    const std::string bytes(size, fill);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

void DialogTest::WriteSettings(std::string_view text) {
    std::ofstream out(folder / "NGP.ini", std::ios::binary);
    out << text;
}

std::string DialogTest::ReadSettings() const {
    std::ifstream in(folder / "NGP.ini", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::optional<std::string> DialogTest::Setting(std::string_view section,
                                               std::string_view key) const {
    const core::SettingsFile settings((folder / "NGP.ini").string());
    // A default that differs from an empty string keeps a key with an empty value apart from a
    // missing key.
    constexpr std::string_view kMissing = "\x01missing";
    std::string value = settings.readString(section, key, kMissing, core::kPathCapacity);
    if (value == kMissing) {
        return std::nullopt;
    }
    return value;
}

void DialogTest::QueueChosen(const std::vector<std::string>& paths, std::size_t filterIndex) {
    platform::ChooserOutcome outcome;
    outcome.confirmed = true;
    for (const std::string& path : paths) {
        outcome.paths.push_back(Path(path));
    }
    outcome.filterIndex = filterIndex;
    host.queueChooser(outcome);
}

void DialogTest::AddThroughChooser(const std::vector<std::string>& paths, std::size_t filterIndex) {
    // The answer is queued first because the click opens the chooser, which needs it right away.
    QueueChosen(paths, filterIndex);
    host.click(res::IDC_ADD);
}

const std::string& DialogTest::Text(int id) const {
    return dialog->GetDlgItem(id)->GetWindowText();
}

int DialogTest::Check(int id) const {
    return dialog->item<platform::CheckBox>(id)->getCheck();
}

bool DialogTest::Enabled(int id) const {
    return dialog->GetDlgItem(id)->isEnabled();
}

std::vector<std::string> DialogTest::Titles() const {
    const auto* list = dialog->item<platform::ListBox>(res::IDC_GAMELIST);
    std::vector<std::string> titles;
    for (int i = 0; i < list->getCount(); ++i) {
        titles.push_back(list->getText(i));
    }
    return titles;
}

int DialogTest::Selection() const {
    return dialog->item<platform::ListBox>(res::IDC_GAMELIST)->getCurSel();
}

}  // namespace ui::testing
