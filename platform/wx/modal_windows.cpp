// The file chooser and the message box.
#include "modal_windows.h"

#include <gtk/gtk.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
// wx's own drawn message box, instead of GTK's: GTK 3 shows no icon in its box.
#include <wx/generic/msgdlgg.h>

#include "gtk_chooser.h"
#include "platform/messages.h"
#include "text_bytes.h"

namespace platform::wx {
namespace {

// A window manager's title bar holds the window's icon, its caption in a bold face and a few
// buttons (iconify, maximize, close) of about the bar's height each.
int CaptionWidth(const wxWindow& window, const wxString& caption) {
    wxFont bold = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    bold.MakeBold();
    int width = 0;
    int height = 0;
    window.GetTextExtent(caption, &width, &height, nullptr, nullptr, &bold);
    const int barButton = height + window.FromDIP(8);
    return width + 5 * barButton;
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
    const wxString title = wxString::FromUTF8(ShownTitle(request));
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
    const wxString caption = DisplayText(request.caption);
    wxGenericMessageDialog box(owner, DisplayText(request.text), caption, style);
    // The box is laid out for its text when it is shown; a short text ("Done!") would leave
    // the window manager too little title bar for the caption, which it then cuts.
    box.Bind(wxEVT_INIT_DIALOG, [&box, caption](wxInitDialogEvent& event) {
        event.Skip();
        const int width = CaptionWidth(box, caption);
        if (box.GetSize().x < width) {
            box.SetSize(width, -1);
            box.CentreOnParent();
        }
    });
    box.ShowModal();
}

}  // namespace platform::wx
