// CBuilderDlg's window: construction, start-up, the layout switch, painting and close.
#include "builder_dlg.h"

#include <optional>
#include <string>

#include "base/path.h"
#include "core/fs/file_system.h"

namespace ui {

using namespace platform;
using namespace res;

namespace {

// Outer window width between the full and the compact layout, in pixels whatever the size
// of a dialog unit: the compact window ends just left of the details panel.
constexpr int kLayoutStep = 248;

}  // namespace

CBuilderDlg::CBuilderDlg(const core::BuildProfile& buildProfile, ProcessContext& processContext,
                         Dialog* parent)
    : MainTemplateOwner(buildProfile),
      Dialog(mainTemplate.get(), parent),
      profile(buildProfile),
      context(processContext) {
    appIcon = LoadIcon(IDR_MAINFRAME);
    addIcon = LoadIcon(IDI_ADD);
    removeIcon = LoadIcon(IDI_REMOVE);
    saveIcon = LoadIcon(IDI_SAVE);
}

CBuilderDlg::~CBuilderDlg() = default;

bool CBuilderDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(profile.windowTitle);
    SetIcon(appIcon, true);

    addButton = item<Button>(IDC_ADD);
    removeButton = item<Button>(IDC_REMOVE);
    saveButton = item<Button>(IDC_SAVE);
    speedHackBox = item<CheckBox>(IDC_SPEEDHACK);
    palBox = item<CheckBox>(IDC_PAL);
    gameGearRadio = item<RadioButton>(IDC_GAMEGEAR);
    smsRadio = item<RadioButton>(IDC_SMS);
    sms2Radio = item<RadioButton>(IDC_SMS2);
    titleEdit = item<Edit>(IDC_TITLE);
    followValueEdit = item<Edit>(IDC_FOLLOWVALUE);
    gameList = item<ListBox>(IDC_GAMELIST);
    fileNameLabel = item<Static>(IDC_FILENAME);
    sizeLabel = item<Static>(IDC_SIZE);
    totalLabel = item<Static>(IDC_TOTAL);
    splashBox = item<CheckBox>(IDC_SPLASH);
    followSpriteRadio = item<RadioButton>(IDC_FOLLOWSPRITE);
    followMemRadio = item<RadioButton>(IDC_FOLLOWMEM);
    rememberBox = item<CheckBox>(IDC_REMEMBER);
    bios1Box = item<CheckBox>(IDC_BIOS1);
    bios2Box = item<CheckBox>(IDC_BIOS2);
    biosGamesBox = item<CheckBox>(IDC_BIOSGAMES);

    addButton->setImage(addIcon);
    removeButton->setImage(removeIcon);
    saveButton->setImage(saveIcon);

    titleEdit->limitText(core::kTitleCapacity);
    followValueEdit->limitText(4);

    currentIndex = -1;
    storedTotal = 0;

    // Made at the template's full size; shown compact from the first.
    expanded = 1;
    ToggleLayout();

    const std::optional<std::string> here = core::fs::CurrentDirectory();
    startDirectory = here.value_or("");
    // Started in a folder that no longer exists: a relative name would follow the choosers into
    // some other folder, so this run keeps no settings at all.
    if (here) {
        // The root folder's name already ends in the separator.
        const bool root = here->size() == 1 && here->front() == base::kPathSeparator;
        settingsPath = root ? *here + std::string(core::kSettingsFileName)
                            : base::JoinPath(*here, core::kSettingsFileName);
    }

    core::ConfigSettings config = core::ReadConfigSettings(settings());
    rememberBox->setCheck(config.rememberList);
    biosGamesBox->setCheck(config.biosGames);
    bios1Path = std::move(config.bios1Path);
    bios1Box->setCheck(!bios1Path.empty());
    bios2Path = std::move(config.bios2Path);
    bios2Box->setCheck(!bios2Path.empty());
    splashPath = std::move(config.splashPath);
    splashBox->setCheck(!splashPath.empty());
    enableBiosGames();

    StartGameList();
    return true;  // the focus goes to the first tab stop, the game list
}

void CBuilderDlg::ToggleLayout() {
    const Rect outer = GetWindowRect();
    expanded = expanded == 0 ? 1 : 0;
    int width = 0;
    if (expanded != 0) {
        GetDlgItem(IDC_MORE)->SetWindowText("<< Hide");
        width = outer.width() + kLayoutStep;
    } else {
        GetDlgItem(IDC_MORE)->SetWindowText("More >>");
        width = outer.width() - kLayoutStep;
    }
    MoveWindow(outer.left, outer.top, width, outer.height(), true);
}

bool CBuilderDlg::OnCommand(std::uintptr_t wParam, std::intptr_t lParam) {
    // Enter outside a push button arrives as the OK command; it must not end the dialog.
    if (wParam == IDOK) {
        return true;
    }
    return Dialog::OnCommand(wParam, lParam);
}

void CBuilderDlg::OnPaint() {
    if (!IsIconic()) {
        Default();
        return;
    }
    eraseIconBackground();
    const int cx = GetSystemMetrics(SM_CXICON);
    const int cy = GetSystemMetrics(SM_CYICON);
    const Rect client = GetClientRect();
    DrawIcon((client.width() - cx + 1) / 2, (client.height() - cy + 1) / 2, appIcon);
}

IconHandle CBuilderDlg::OnQueryDragIcon() {
    return appIcon;
}

void CBuilderDlg::OnSysCommand(Message&) {
    Default();
}

void CBuilderDlg::OnClose() {
    core::WriteConfigSettings(settings(), {.rememberList = rememberBox->getCheck() != 0,
                                           .biosGames = biosGamesBox->getCheck() != 0,
                                           .bios1Path = bios1Path,
                                           .bios2Path = bios2Path,
                                           .splashPath = splashPath});
    Default();  // becomes the cancel command, which ends the dialog
}

void CBuilderDlg::enableBiosGames() {
    // Only enabled or disabled here: its mark stays as the settings or the person left it.
    biosGamesBox->EnableWindow(bios1Box->getCheck() != 0 || bios2Box->getCheck() != 0);
}

}  // namespace ui
