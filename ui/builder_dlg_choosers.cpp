// CBuilderDlg's choosers: the BIOS and splash check boxes, the output file and "Save ...".
#include <string>
#include <vector>

#include "builder_dlg.h"

namespace ui {

using namespace platform;
using namespace res;
using namespace std::string_view_literals;

namespace {

constexpr std::string_view kBios1Filter = "*.NGP\0*.NGP\0*.*\0*.*\0"sv;
constexpr std::string_view kBios2Filter = "*.WS\0*.WS\0*.*\0*.*\0"sv;
constexpr std::string_view kSplashFilter = "*.raw;*.bin\0*.raw;*.bin\0*.*\0*.*\0"sv;
constexpr std::string_view kOutputFilter = "*.GBA\0*.GBA\0*.*\0*.*\0"sv;

constexpr std::uint32_t kInputFlags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
constexpr std::uint32_t kOutputFlags = OFN_EXPLORER | OFN_HIDEREADONLY;
constexpr std::size_t kPathBufferSize = 512;

unsigned MessageBoxType(core::MessageIcon icon) {
    switch (icon) {
        case core::MessageIcon::Error:
            return MB_ICONERROR;
        case core::MessageIcon::Warning:
            return MB_ICONWARNING;
        case core::MessageIcon::None:
            break;
    }
    return MB_OK;
}

}  // namespace

void CBuilderDlg::OnBios1() {
    toggleInput(bios1Path, *bios1Box, kBios1Filter, "Choose BIOS...");
    enableBiosGames();
}

void CBuilderDlg::OnBios2() {
    toggleInput(bios2Path, *bios2Box, kBios2Filter, "Choose BIOS...");
    enableBiosGames();
}

void CBuilderDlg::OnSplash() {
    toggleInput(splashPath, *splashBox, kSplashFilter, "Choose splash screen...");
    RefreshTotal();
}

// The box has already flipped when the click arrives; the path says which way it went, so
// that a box and its path can never disagree for long.
void CBuilderDlg::toggleInput(std::string& path, CheckBox& box, std::string_view filter,
                              std::string_view title) {
    const bool hadFile = !path.empty();
    path.clear();
    if (hadFile) {
        return;
    }
    ChooserRecord& record = context.chooser;
    record.hwndOwner = this;
    record.lpstrFilter = filter;
    record.lpstrTitle = std::string(title);
    record.lpstrInitialDir.reset();
    record.lpstrFile = &path;  // empty, so the name field opens blank
    record.nMaxFile = kPathBufferSize;
    record.Flags = kInputFlags;
    if (!GetOpenFileName(record)) {
        box.setCheck(0);
    }
}

int CBuilderDlg::ChooseOutputFile(std::string& outputPath) {
    // Always the same proposal, not the name chosen last time.
    outputPath = "Corvane.GBA";
    ChooserRecord& record = context.chooser;
    record.hwndOwner = this;
    record.lpstrTitle.reset();
    record.lpstrFilter = kOutputFilter;
    record.lpstrInitialDir = startDirectory;
    record.lpstrFile = &outputPath;
    record.nMaxFile = kPathBufferSize;
    record.lpstrDefExt = "GBA";
    record.Flags = kOutputFlags;
    const bool confirmed = GetSaveFileName(record);
    // The record is shared: no open chooser may ever see a default extension.
    record.lpstrDefExt.reset();
    return confirmed ? 1 : 0;
}

void CBuilderDlg::OnSave() {
    const int count = gameList->getCount();
    if (count == 0) {
        return;
    }
    CommitDetails();
    std::string outputPath;
    if (ChooseOutputFile(outputPath) == 0) {
        return;
    }
    std::vector<const core::RomEntry*> list;
    list.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        list.push_back(entryAt(i));
    }
    const bool built = core::BuildCompilation(
                           profile, outputPath, splashPath, bios1Path, bios2Path, list,
                           rememberBox->getCheck() != 0, biosGamesBox->getCheck() != 0, settings(),
                           [this](const core::BuildMessage& message) { showBuildMessage(message); },
                           context.buildOptions)
                           .written;
    if (built) {
        // Closed from the queue once this handler has returned, writing the settings.
        PostMessage(WM_CLOSE);
    }
}

void CBuilderDlg::showBuildMessage(const core::BuildMessage& message) {
    MessageBox(message.text, message.caption.empty() ? nullptr : message.caption.c_str(),
               MessageBoxType(message.icon));
}

}  // namespace ui
