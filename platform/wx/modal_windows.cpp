// The file chooser and the message box.
#include "platform/wx/modal_windows.h"

#include <wx/filedlg.h>
#include <wx/msgdlg.h>
// wx's own drawn message box, instead of GTK's: GTK 3 shows no icon in its box.
#include <wx/generic/msgdlgg.h>

#include "platform/chooser.h"
#include "platform/messages.h"
#include "platform/wx/text_bytes.h"

namespace platform::wx {
namespace {

// "display|pattern;pattern|display|pattern": GTK matches patterns case-sensitively, so each
// pattern goes in the bracket form while the filter box keeps showing the original text.
wxString Wildcard(const std::vector<ChooserFilter>& filters) {
    wxString wildcard;
    for (const ChooserFilter& filter : filters) {
        std::string patterns;
        for (const std::string& pattern : filter.patterns) {
            if (!patterns.empty()) {
                patterns += ';';
            }
            patterns += CaseInsensitivePattern(pattern);
        }
        if (!wildcard.empty()) {
            wildcard += '|';
        }
        wildcard += DisplayText(filter.display) + '|' + DisplayText(patterns);
    }
    return wildcard;
}

}  // namespace

ChooserOutcome RunFileDialog(wxWindow* owner, const ChooserRequest& request) {
    const bool open = request.mode == ChooserRequest::Mode::Open;
    // Never the overwrite prompt and never a change of directory: the layer does what is
    // asked of either itself.
    long style = open ? wxFD_OPEN : wxFD_SAVE;
    if (open && request.mustExist) {
        style |= wxFD_FILE_MUST_EXIST;
    }
    if (open && request.multiple) {
        style |= wxFD_MULTIPLE;
    }
    const wxString title =
        request.title.empty() ? wxString(wxFileSelectorPromptStr) : DisplayText(request.title);
    wxFileDialog chooser(owner, title, PathText(request.initialDirectory),
                         PathText(request.initialName), Wildcard(request.filters), style);
    if (request.filterIndex < request.filters.size()) {
        chooser.SetFilterIndex(static_cast<int>(request.filterIndex));
    }

    ChooserOutcome outcome;
    // After a cancel GTK still reports the highlighted file: only OK counts.
    if (chooser.ShowModal() != wxID_OK) {
        return outcome;
    }
    wxArrayString paths;
    if (open && request.multiple) {
        chooser.GetPaths(paths);
    } else {
        paths.Add(chooser.GetPath());
    }
    for (const wxString& path : paths) {
        if (!path.empty()) {
            outcome.paths.push_back(PathBytes(path));
        }
    }
    outcome.confirmed = !outcome.paths.empty();
    const int index = chooser.GetFilterIndex();
    outcome.filterIndex = index >= 0 ? static_cast<std::size_t>(index) : request.filterIndex;
    return outcome;
}

void RunMessageDialog(wxWindow* owner, const MessageBoxRequest& request) {
    long style = wxOK;
    switch (request.type & 0xF0) {
        case MB_ICONERROR:
            style |= wxICON_ERROR;
            break;
        case MB_ICONWARNING:
            style |= wxICON_WARNING;
            break;
        default:
            break;  // no icon: wx's own box shows one only when asked
    }
    wxGenericMessageDialog box(owner, DisplayText(request.text), DisplayText(request.caption),
                               style);
    box.ShowModal();
}

}  // namespace platform::wx
