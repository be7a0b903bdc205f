// CBuilderDlg: the one dialog of the program, with its members and its message map.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/build_profile.h"
#include "core/builder.h"
#include "core/rom_entry.h"
#include "core/settings.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "res/main_template.h"
#include "res/resource.h"
#include "ui/process_context.h"

namespace ui {

// Holds the template so that it exists before the Dialog base that is made from it.
struct MainTemplateOwner {
    // Only the two BIOS captions of the profile go into the template, so two profiles give dialogs
    // that differ here in those captions alone.
    explicit MainTemplateOwner(const core::BuildProfile& profile)
        : mainTemplate(profile.bios1Caption, profile.bios2Caption) {}
    res::MainTemplate mainTemplate;
};

// The order of the bases matters: C++ builds them as listed, so the template is complete when
// Dialog is made from it. Destruction runs the other way: the fields go first, then Dialog, then
// the template. Swapping the two bases would hand Dialog a template not yet constructed.
class CBuilderDlg : private MainTemplateOwner, public platform::Dialog {
  public:
    // Both profile and context are kept as references, so the caller's objects must outlive the
    // dialog.
    CBuilderDlg(const core::BuildProfile& profile, ProcessContext& context,
                platform::Dialog* parent = nullptr);
    ~CBuilderDlg() override;

    std::span<const platform::MessageMapEntry> GetMessageMap() const override;
    bool OnCommand(std::uintptr_t wParam, std::intptr_t lParam) override;
    bool OnInitDialog() override;

    // Reached in two ways through the message map: a click on IDC_MORE and a double click in the
    // game list.
    void ToggleLayout();

    // The game list and the details panel.
    void StartGameList();
    // The directory is shared and constant, so files added from one folder can use a single
    // string; fileName is only a view and must stay valid during the call.
    void AddGameFile(std::shared_ptr<const std::string> directory, std::string_view fileName);
    void RefreshDetails();
    void CommitDetails();
    void RefreshTotal();

    // Proposes "Corvane.GBA" in the start directory; nonzero when a name was confirmed.
    int ChooseOutputFile(std::string& outputPath);

  private:
    // The handlers from here on can stay private because GetMessageMap, itself a member, takes
    // their addresses.
    void OnPaint();
    platform::IconHandle OnQueryDragIcon();
    void OnSysCommand(platform::Message& message);
    void OnClose();

    void OnAdd();
    void OnDropFiles(platform::Message& message);
    void OnRemove();
    void OnSelChange();
    void OnMove(platform::Message& message);
    void OnSort();
    // Runs when the title edit loses the focus (EN_KILLFOCUS), not at each keystroke.
    void CommitTitle();

    void OnBios1();
    void OnBios2();
    void OnSplash();
    void OnSave();

    void toggleInput(std::string& path, platform::CheckBox& box, std::string_view filter,
                     std::string_view title);
    void enableBiosGames();
    void showBuildMessage(const core::BuildMessage& message);

    // The pointer does not pass ownership: it is good only while the entry stays in the entries
    // map.
    core::RomEntry* entryAt(int index) const;
    // Makes a new SettingsFile at each call, so a changed settingsPath counts from the next call
    // on.
    core::SettingsFile settings() const { return core::SettingsFile(settingsPath); }

    platform::IconHandle appIcon = 0;
    platform::IconHandle addIcon = 0;
    platform::IconHandle removeIcon = 0;
    platform::IconHandle saveIcon = 0;

    // The control pointers are null until they are assigned; code that can run earlier must not
    // follow them.
    platform::Button* addButton = nullptr;
    platform::Button* removeButton = nullptr;
    platform::Button* saveButton = nullptr;
    platform::CheckBox* speedHackBox = nullptr;
    platform::CheckBox* palBox = nullptr;
    platform::RadioButton* gameGearRadio = nullptr;
    platform::RadioButton* smsRadio = nullptr;
    platform::RadioButton* sms2Radio = nullptr;
    platform::Edit* titleEdit = nullptr;
    platform::Edit* followValueEdit = nullptr;
    platform::ListBox* gameList = nullptr;
    platform::Static* fileNameLabel = nullptr;
    platform::Static* sizeLabel = nullptr;
    platform::Static* totalLabel = nullptr;
    platform::CheckBox* splashBox = nullptr;
    platform::RadioButton* followSpriteRadio = nullptr;
    platform::RadioButton* followMemRadio = nullptr;
    platform::CheckBox* rememberBox = nullptr;
    platform::CheckBox* bios1Box = nullptr;
    platform::CheckBox* bios2Box = nullptr;
    platform::CheckBox* biosGamesBox = nullptr;

    // Starts at -1, which no zero-based list position can equal.
    std::int32_t currentIndex = -1;
    // Wider than one entry's storedSize, so that many large games cannot overflow the sum.
    std::int64_t storedTotal = 0;
    int expanded = 0;
    std::string bios1Path;
    std::string bios2Path;
    std::string splashPath;
    std::string settingsPath;
    std::string startDirectory;

    const core::BuildProfile& profile;
    ProcessContext& context;
    // The entries of the list, each owned here from its add to its remove; a list item's
    // data is the address of its entry.
    std::unordered_map<const core::RomEntry*, std::unique_ptr<core::RomEntry>> entries;
};

// Defined in a header outside the class, so it needs inline: without it, two source files
// including this header would each define the function and the link would fail. The using
// directives stay inside the body and do not reach the including files.
inline std::span<const platform::MessageMapEntry> CBuilderDlg::GetMessageMap() const {
    using namespace platform;
    using namespace res;
    // Must be static: the returned span only points at the array, and a plain local would be gone
    // on return. A row holds message, notification code, control and handler, with zeros where no
    // control is involved. The code tells apart rows for one control: for IDC_GAMELIST,
    // LBN_SELCHANGE leads to OnSelChange and LBN_DBLCLK to ToggleLayout.
    static constexpr MessageMapEntry kMessageMap[] = {
        {WM_PAINT, 0, 0, &Invoke<&CBuilderDlg::OnPaint>},
        {WM_QUERYDRAGICON, 0, 0, &Invoke<&CBuilderDlg::OnQueryDragIcon>},
        {WM_COMMAND, BN_CLICKED, IDC_ADD, &Invoke<&CBuilderDlg::OnAdd>},
        {WM_COMMAND, BN_CLICKED, IDC_REMOVE, &Invoke<&CBuilderDlg::OnRemove>},
        {WM_COMMAND, LBN_SELCHANGE, IDC_GAMELIST, &Invoke<&CBuilderDlg::OnSelChange>},
        {WM_COMMAND, EN_KILLFOCUS, IDC_TITLE, &Invoke<&CBuilderDlg::CommitTitle>},
        {WM_CLOSE, 0, 0, &Invoke<&CBuilderDlg::OnClose>},
        {WM_COMMAND, BN_CLICKED, IDC_SAVE, &Invoke<&CBuilderDlg::OnSave>},
        {WM_DROPFILES, 0, 0, &Invoke<&CBuilderDlg::OnDropFiles>},
        {WM_COMMAND, BN_CLICKED, IDC_SPLASH, &Invoke<&CBuilderDlg::OnSplash>},
        {WM_COMMAND, BN_CLICKED, IDC_SORT, &Invoke<&CBuilderDlg::OnSort>},
        {WM_NOTIFY, UDN_DELTAPOS, IDC_MOVE, &Invoke<&CBuilderDlg::OnMove>},
        {WM_COMMAND, BN_CLICKED, IDC_MORE, &Invoke<&CBuilderDlg::ToggleLayout>},
        {WM_COMMAND, LBN_DBLCLK, IDC_GAMELIST, &Invoke<&CBuilderDlg::ToggleLayout>},
        {WM_COMMAND, BN_CLICKED, IDC_BIOS1, &Invoke<&CBuilderDlg::OnBios1>},
        {WM_SYSCOMMAND, 0, 0, &Invoke<&CBuilderDlg::OnSysCommand>},
        {WM_COMMAND, BN_CLICKED, IDC_BIOS2, &Invoke<&CBuilderDlg::OnBios2>},
    };
    // The span takes its length from the array's type, so an added row needs no count to be
    // updated.
    return kMessageMap;
}

}  // namespace ui
