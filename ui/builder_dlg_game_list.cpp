// CBuilderDlg's game list and details panel: adding, dropping, removing, moving, sorting,
// choosing the current game and taking the panel's edits over into it.
#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "base/path.h"
#include "builder_dlg.h"
#include "core/entry_header.h"

namespace ui {

using namespace platform;
using namespace res;

namespace {

// The edit takes four digits; of a longer text set into it, this much is read.
constexpr std::size_t kFollowValueReadLength = 7;

using namespace std::string_view_literals;

// The view keeps the NULs between the pairs.
constexpr std::string_view kAddFilter = "*.NGP;*.WS\0*.NGP;*.WS\0*.*\0*.*\0"sv;
constexpr std::uint32_t kAddFlags =
    OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY;
constexpr std::size_t kAddBufferSize = 16384;

// The folder to remember for the next add: a file in the root folder has a directory that is
// the root without its separator ("" for "/name", "C:" for "C:\\name"), but the chooser must be
// sent to the root itself, not to wherever it likes.
std::string FolderToRemember(const std::string& directory) {
    const std::string withSeparator = directory + base::kPathSeparator;
    return base::RootLength(withSeparator) == withSeparator.size() ? withSeparator : directory;
}

std::string SizeText(std::int64_t bytes) {
    return std::to_string(bytes / 1024) + "k";
}

// An optional sign, then decimal digits up to the first other character; nothing when no
// digit follows. Leading zeros are not an octal prefix here: "0010" is 10.
std::optional<std::int32_t> ParseFollowValue(std::string_view text) {
    text = text.substr(0, kFollowValueReadLength);
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) != 0) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size() || std::isdigit(static_cast<unsigned char>(text[i])) == 0) {
        return std::nullopt;
    }
    std::int32_t value = 0;  // seven characters cannot leave the 32-bit range
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0; ++i) {
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

// 'A' to 'Z' as 'a' to 'z', whatever the locale; every other byte as its unsigned value.
unsigned char FoldLetter(char c) {
    return static_cast<unsigned char>(base::LowerAscii(c));
}

// So '_' (0x5F) sorts before every letter, and a prefix sorts first.
bool TitleLess(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return FoldLetter(x) < FoldLetter(y);
    });
}

}  // namespace

core::RomEntry* CBuilderDlg::entryAt(int index) const {
    return reinterpret_cast<core::RomEntry*>(gameList->getItemData(index));
}

void CBuilderDlg::StartGameList() {
    RefreshDetails();
    RefreshTotal();
    if (rememberBox->getCheck() == 0) {
        return;
    }
    for (const std::string& path : core::ReadRememberedList(settings())) {
        const auto split = base::SplitPath(path);
        if (!split) {
            continue;
        }
        AddGameFile(std::make_shared<const std::string>(split->directory), split->fileName);
    }
}

void CBuilderDlg::AddGameFile(std::shared_ptr<const std::string> directory,
                              std::string_view fileName) {
    auto made = core::MakeRomEntry(std::move(directory), fileName, context.memory);
    if (!made) {
        return;
    }
    auto owned = std::make_unique<core::RomEntry>(std::move(*made));
    core::RomEntry* entry = owned.get();
    entries.emplace(entry, std::move(owned));

    const int index = gameList->addString(entry->title);
    gameList->setItemData(index, reinterpret_cast<std::uintptr_t>(entry));
    storedTotal += entry->storedSize;
    RefreshTotal();
    if (currentIndex == -1) {
        gameList->setCurSel(0);
        currentIndex = 0;
        RefreshDetails();
    }
}

void CBuilderDlg::OnAdd() {
    const std::string lastDir = core::ReadLastDir(settings());
    std::string result;

    ChooserRecord& record = context.chooser;
    record.hwndOwner = this;
    record.lpstrTitle = "Add files...";
    record.lpstrFilter = kAddFilter;
    record.lpstrInitialDir = lastDir;
    record.lpstrFile = &result;
    record.nMaxFile = kAddBufferSize;
    record.Flags = kAddFlags;
    if (!GetOpenFileName(record)) {
        return;
    }

    // One file gives its full path, several give the folder and then the names; in both
    // the folder ends just before the first name.
    const std::size_t nameOffset = record.nFileOffset;
    if (nameOffset == 0 || nameOffset > result.size()) {
        return;
    }
    result[nameOffset - 1] = '\0';
    const auto directory = std::make_shared<const std::string>(result.substr(0, nameOffset - 1));
    std::shared_ptr<const std::string> subfolder;
    for (std::size_t start = nameOffset; start < result.size();) {
        std::size_t end = result.find('\0', start);
        if (end == std::string::npos) {
            end = result.size();
        }
        if (end == start) {
            break;
        }
        std::string_view name = std::string_view(result).substr(start, end - start);
        start = end + 1;
        // Files picked from several folders come named from the folder they have in common.
        // Each is taken from its own folder, so that its name, default title and options
        // come from the file's name and not from the folders on the way to it.
        const std::size_t cut = name.rfind(base::kPathSeparator);
        if (cut == std::string_view::npos) {
            AddGameFile(directory, name);
            continue;
        }
        std::string own = *directory;
        if (own.empty() || own.back() != base::kPathSeparator) {
            own += base::kPathSeparator;  // the root folder already ends with one
        }
        own += name.substr(0, cut);
        if (!subfolder || *subfolder != own) {
            subfolder = std::make_shared<const std::string>(own);
        }
        AddGameFile(subfolder, name.substr(cut + 1));
    }
    core::WriteLastDir(settings(), FolderToRemember(*directory));
}

void CBuilderDlg::OnDropFiles(Message& message) {
    if (message.drop == nullptr) {
        return;
    }
    const DropFiles& drop = *message.drop;
    const std::size_t count = DragQueryFile(drop, 0xFFFFFFFF, nullptr);
    std::optional<std::string> firstDirectory;
    std::shared_ptr<const std::string> directory;
    std::string path;
    for (std::uint32_t i = 0; i < count; ++i) {
        DragQueryFile(drop, i, &path);
        auto split = base::SplitPath(path);
        if (!split) {
            continue;
        }
        if (!firstDirectory) {
            firstDirectory = split->directory;
        }
        // Each file is looked for in its own folder; neighbours from one folder share it.
        if (!directory || *directory != split->directory) {
            directory = std::make_shared<const std::string>(std::move(split->directory));
        }
        AddGameFile(directory, split->fileName);
    }
    if (firstDirectory) {
        core::WriteLastDir(settings(), FolderToRemember(*firstDirectory));
    }
}

void CBuilderDlg::OnRemove() {
    int index = gameList->getCurSel();
    if (index == -1) {
        return;
    }
    // What the panel held for this entry and was not committed goes with it.
    core::RomEntry* entry = entryAt(index);
    storedTotal -= entry->storedSize;
    gameList->deleteString(index);
    entries.erase(entry);
    if (index >= gameList->getCount()) {
        index -= 1;
    }
    gameList->setCurSel(index);
    currentIndex = index;
    RefreshDetails();
    RefreshTotal();
}

void CBuilderDlg::OnSelChange() {
    CommitDetails();
    currentIndex = gameList->getCurSel();
    RefreshDetails();
}

void CBuilderDlg::OnMove(Message& message) {
    const int selection = gameList->getCurSel();
    message.result = 1;  // the up-down control never moves its own position
    if (message.upDown == nullptr) {
        return;
    }
    // The neighbour is moved across the selected entry, which keeps its selection.
    int neighbour = 0;
    if (message.upDown->iDelta < 0) {
        if (selection <= 0) {
            return;
        }
        neighbour = selection - 1;
        currentIndex -= 1;
    } else {
        if (selection == -1 || selection >= gameList->getCount() - 1) {
            return;
        }
        neighbour = selection + 1;
        currentIndex += 1;
    }
    core::RomEntry* moved = entryAt(neighbour);
    gameList->deleteString(neighbour);
    gameList->insertString(selection, moved->title);
    gameList->setItemData(selection, reinterpret_cast<std::uintptr_t>(moved));
    GetDlgItem(IDC_MOVE)->SetFocus();
}

void CBuilderDlg::OnSort() {
    const int count = gameList->getCount();
    if (count == 0) {
        return;
    }
    CommitDetails();
    std::vector<core::RomEntry*> sorted;
    sorted.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        sorted.push_back(entryAt(i));
    }
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const core::RomEntry* a, const core::RomEntry* b) {
                         return TitleLess(a->title, b->title);
                     });
    gameList->resetContent();
    for (core::RomEntry* entry : sorted) {
        const int index = gameList->addString(entry->title);
        gameList->setItemData(index, reinterpret_cast<std::uintptr_t>(entry));
    }
    gameList->setCurSel(0);
    currentIndex = 0;
    RefreshDetails();
}

void CBuilderDlg::CommitTitle() {
    if (currentIndex == -1) {
        return;
    }
    core::RomEntry* entry = entryAt(currentIndex);
    const bool wasSelected = gameList->getCurSel() == currentIndex;
    entry->title = core::CutTitle(titleEdit->GetWindowText());
    gameList->deleteString(currentIndex);
    gameList->insertString(currentIndex, entry->title);
    gameList->setItemData(currentIndex, reinterpret_cast<std::uintptr_t>(entry));
    // Putting the item back would leave the list without a selection while the entry stays
    // current, and remove and move would then do nothing.
    if (wasSelected) {
        gameList->setCurSel(currentIndex);
    }
    context.memory.Remember(*entry);
}

void CBuilderDlg::CommitDetails() {
    if (currentIndex == -1) {
        return;
    }
    core::RomEntry* entry = entryAt(currentIndex);
    if (const auto value = ParseFollowValue(followValueEdit->GetWindowText())) {
        entry->followValue = *value;
    }
    std::uint32_t flags = 0;
    if (speedHackBox->getCheck() != 0) {
        flags |= core::FLAG_SPEEDHACK;
    }
    if (palBox->getCheck() != 0) {
        flags |= core::FLAG_PAL;
    }
    if (gameGearRadio->getCheck() != 0) {
        flags |= core::FLAG_GAMEGEAR;
    }
    if (sms2Radio->getCheck() != 0) {
        flags |= core::FLAG_SMS2;
    }
    if (followMemRadio->getCheck() != 0) {
        flags |= core::FLAG_FOLLOWMEM;
    }
    entry->flags = flags;
    context.memory.Remember(*entry);
}

void CBuilderDlg::RefreshDetails() {
    const bool current = currentIndex != -1;
    std::uint32_t flags = 0;
    if (current) {
        const core::RomEntry* entry = entryAt(currentIndex);
        titleEdit->SetWindowText(entry->title);
        fileNameLabel->SetWindowText(entry->fileName);
        sizeLabel->SetWindowText(SizeText(entry->storedSize));
        followValueEdit->SetWindowText(std::to_string(entry->followValue));
        flags = entry->flags;
    } else {
        titleEdit->SetWindowText("");
        fileNameLabel->SetWindowText("");
        sizeLabel->SetWindowText("");
        followValueEdit->SetWindowText("");
    }

    for (Control* control :
         std::initializer_list<Control*>{titleEdit, followValueEdit, palBox, gameGearRadio,
                                         smsRadio, sms2Radio, followSpriteRadio, followMemRadio}) {
        control->EnableWindow(current);
    }
    // Shown but never edited: a commit reads back what is shown here.
    speedHackBox->EnableWindow(false);

    speedHackBox->setCheck((flags & core::FLAG_SPEEDHACK) != 0);
    palBox->setCheck((flags & core::FLAG_PAL) != 0);
    gameGearRadio->setCheck((flags & core::FLAG_GAMEGEAR) != 0);
    smsRadio->setCheck((flags & (core::FLAG_GAMEGEAR | core::FLAG_SMS2)) == 0);
    sms2Radio->setCheck((flags & core::FLAG_SMS2) != 0);
    followSpriteRadio->setCheck(current && (flags & core::FLAG_FOLLOWMEM) == 0);
    followMemRadio->setCheck((flags & core::FLAG_FOLLOWMEM) != 0);
}

void CBuilderDlg::RefreshTotal() {
    std::int64_t total = storedTotal;
    if (splashBox->getCheck() != 0) {
        total += core::kSplashSize;
    }
    totalLabel->SetWindowText(SizeText(total));
}

}  // namespace ui
