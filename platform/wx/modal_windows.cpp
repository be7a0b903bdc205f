// The file chooser and the message box.
#include "platform/wx/modal_windows.h"

#include <gtk/gtk.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
// wx's own drawn message box, instead of GTK's: GTK 3 shows no icon in its box.
#include <wx/generic/msgdlgg.h>

#include "platform/messages.h"
#include "platform/wx/gtk_chooser.h"
#include "platform/wx/text_bytes.h"

namespace platform::wx {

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
    // wx gets no folder, name or filters: they go to GTK as bytes.
    wxFileDialog chooser(owner, title, wxEmptyString, wxEmptyString, wxEmptyString, style);
    GtkFileChooser* gtkChooser = GTK_FILE_CHOOSER(chooser.GetHandle());
    SetFilters(gtkChooser, request);
    SetStart(gtkChooser, request);

    ChooserOutcome outcome;
    // After a cancel GTK still reports the highlighted file: only OK counts.
    if (chooser.ShowModal() != wxID_OK) {
        return outcome;
    }
    outcome.paths = ChosenPaths(gtkChooser, request);
    outcome.confirmed = !outcome.paths.empty();
    outcome.filterIndex = ShownFilter(gtkChooser, request);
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
