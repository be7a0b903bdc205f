// The little GTK the binding needs: the compact style sheet, size requests, input events.
#include "platform/wx/gtk_tweaks.h"

#include <gtk/gtk.h>
#include <wx/toplevel.h>

namespace platform::wx {
namespace {

constexpr const char* kWidgetName = "pellicor-dialog";

// GTK's theme asks for buttons 34 px tall and generous padding everywhere; the template
// gives a push button 24 px and a check box 16 px. Without this, 16-px icons are clipped and
// GTK complains about allocations below the minimum.
constexpr const char* kStyleSheet = R"css(
#pellicor-dialog button {
    min-height: 0; min-width: 0; padding: 0 2px;
}
#pellicor-dialog button image { margin: 0; padding: 0; }
#pellicor-dialog entry {
    min-height: 0; min-width: 0; padding: 0 3px;
}
#pellicor-dialog checkbutton, #pellicor-dialog radiobutton {
    min-height: 0; padding: 0;
}
#pellicor-dialog check, #pellicor-dialog radio {
    min-width: 12px; min-height: 12px; margin: 0 3px 0 0; padding: 0;
}
#pellicor-dialog treeview { -GtkTreeView-vertical-separator: 0; }
#pellicor-dialog scrollbar slider { min-width: 6px; min-height: 6px; }
#pellicor-dialog frame > border { margin: 0; }
)css";

GdkEventType CurrentEventType() {
    GdkEvent* event = gtk_get_current_event();
    if (event == nullptr) {
        return GDK_NOTHING;
    }
    const GdkEventType type = event->type;
    gdk_event_free(event);
    return type;
}

bool IsPointerPress(GdkEventType type) {
    return type == GDK_BUTTON_PRESS || type == GDK_2BUTTON_PRESS || type == GDK_3BUTTON_PRESS ||
           type == GDK_TOUCH_BEGIN;
}

gboolean StopKeyboardNavigation(GtkWidget*, GtkDirectionType, gpointer) {
    return TRUE;  // handled here: the focus stays where it is
}

}  // namespace

void InstallCompactStyle() {
    GdkScreen* screen = gdk_screen_get_default();
    if (screen == nullptr) {
        return;
    }
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, kStyleSheet, -1, nullptr);
    gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);  // the screen keeps its own reference
}

void ApplyCompactStyle(wxTopLevelWindow& window) {
    if (GtkWidget* widget = static_cast<GtkWidget*>(window.GetHandle())) {
        gtk_widget_set_name(widget, kWidgetName);
    }
}

void MoveSizeRequestToWindow(void* windowWidget, void* clientWidget) {
    auto* window = static_cast<GtkWidget*>(windowWidget);
    auto* client = static_cast<GtkWidget*>(clientWidget);
    if (window == nullptr || client == nullptr) {
        return;
    }
    int width = -1;
    int height = -1;
    gtk_widget_get_size_request(client, &width, &height);
    gtk_widget_set_size_request(client, -1, -1);
    gtk_widget_set_size_request(window, width, height);
}

void KeepFocusAtEditEnds(void* entryWidget) {
    if (GTK_IS_ENTRY(entryWidget)) {
        g_signal_connect(entryWidget, "keynav-failed", G_CALLBACK(StopKeyboardNavigation),
                         nullptr);
    }
}

bool HandlingPersonInput() {
    const GdkEventType type = CurrentEventType();
    return IsPointerPress(type) || type == GDK_BUTTON_RELEASE || type == GDK_KEY_PRESS;
}

bool HandlingPointerPress() {
    return IsPointerPress(CurrentEventType());
}

}  // namespace platform::wx
