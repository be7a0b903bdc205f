// Shows the main dialog of both programs on the current display, as the programs make it, and
// names every control whose caption GTK would cut: one whose natural size, at the display's
// font resolution and scale, exceeds the box the template gives it. Run by the end-to-end
// density tests on displays of several densities; prints the dialog's client size, and exits
// 1 when a caption does not fit.
#include <cstdio>
#include <string>

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include "core/build_profile.h"
#include "platform/dialog.h"
#include "platform/wx/dialog_window.h"
#include "platform/wx/gtk_tweaks.h"
#include "res/main_template.h"
#include "tests/wx/display_tool.h"

namespace {

// Edits, the list and the drawn arrows have no caption; GTK's entry asks for room for a
// number of characters, which the template never meant to give it.
bool HasCaption(GtkWidget* widget) {
    return GTK_IS_BUTTON(widget) || GTK_IS_LABEL(widget) || GTK_IS_FRAME(widget);
}

int CutCaptions(const char* program, const core::BuildProfile& profile) {
    const res::MainTemplate mainTemplate(profile.bios1Caption, profile.bios2Caption);
    platform::Dialog dialog(mainTemplate.get());
    auto* window = new platform::wx::DialogWindow(dialog);
    window->Show();
    for (int i = 0; i < 20; ++i) {
        wxTheApp->Yield(true);
        while (gtk_events_pending()) {
            gtk_main_iteration();
        }
    }
    const wxSize client = window->GetClientSize();
    std::printf("%s client %d %d\n", program, client.x, client.y);
    int cut = 0;
    for (wxWindow* child : window->GetChildren()) {
        auto* widget = static_cast<GtkWidget*>(child->GetHandle());
        if (widget == nullptr || !child->IsShown() || !HasCaption(widget)) {
            continue;
        }
        int minimum = 0;
        int natural = 0;
        gtk_widget_get_preferred_width(widget, &minimum, &natural);
        int minimumHeight = 0;
        int naturalHeight = 0;
        gtk_widget_get_preferred_height_for_width(widget, child->GetSize().x, &minimumHeight,
                                                  &naturalHeight);
        const wxSize box = child->GetSize();
        const std::string caption = child->GetLabel().utf8_str().data();
        if (natural > box.x || naturalHeight > box.y) {
            std::printf("%s cut \"%s\": needs %d x %d px, has %d x %d\n", program, caption.c_str(),
                        natural, naturalHeight, box.x, box.y);
            ++cut;
        }
    }
    window->detach();
    window->Destroy();
    return cut;
}

}  // namespace

int main(int argc, char** argv) {
    if (!wx_test::StartOnDisplay(argc, argv, "caption_fit")) {
        return 2;
    }
    int cut = 0;
    for (const core::Deliverable& row : core::kDeliverables) {
        cut += CutCaptions(std::string(row.windowProgram).c_str(), row.profile);
    }
    wxEntryCleanup();
    return cut == 0 ? 0 : 1;
}
