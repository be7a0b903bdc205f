// Prints the accessibility tree of Pellicor's main dialog as GTK hands it to screen readers:
// one line per node, indented by depth, with its role, name and description. Needs a display; the
// end-to-end accessibility test reads what it prints.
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

void Print(AtkObject* node, int depth) {
    const char* name = atk_object_get_name(node);
    const char* description = atk_object_get_description(node);
    std::printf("%*s%s|%s|%s\n", depth * 2, "", atk_role_get_name(atk_object_get_role(node)),
                name != nullptr ? name : "", description != nullptr ? description : "");
    const int children = atk_object_get_n_accessible_children(node);
    for (int i = 0; i < children; ++i) {
        if (AtkObject* child = atk_object_ref_accessible_child(node, i)) {
            Print(child, depth + 1);
            g_object_unref(child);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (!wx_test::StartOnDisplay(argc, argv, "accessible_tree")) {
        return 2;
    }
    const res::MainTemplate mainTemplate(core::kPellicorProfile.bios1Caption,
                                         core::kPellicorProfile.bios2Caption);
    platform::Dialog dialog(mainTemplate.get());
    auto* window = new platform::wx::DialogWindow(dialog);
    window->Show();
    while (gtk_events_pending()) {
        gtk_main_iteration();
    }
    Print(gtk_widget_get_accessible(static_cast<GtkWidget*>(window->GetHandle())), 0);
    window->detach();
    window->Destroy();
    wxEntryCleanup();
    return 0;
}
