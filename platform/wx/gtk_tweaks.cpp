// The little GTK the binding needs: the compact style sheet, button pictures kept to a corner,
// size requests, input events, the drawn arrows' accessible role.
#include "gtk_tweaks.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <gtk/gtk.h>
#include <wx/toplevel.h>

namespace platform::wx {
namespace {

constexpr const char* kWidgetName = "pellicor-dialog";
// The style classes of a button whose picture keeps to its left or top edge: that side has no
// padding, so the picture's distance from the frame is its own margin.
constexpr const char* kPictureLeftClass = "picture-left";
constexpr const char* kPictureTopClass = "picture-top";
// A native button draws a picture aligned to a side two screen pixels inside its frame, at
// every density.
constexpr int kPictureRoom = 2;

// GTK's theme asks for buttons 34 px tall and generous padding everywhere; the template
// gives a push button 24 px and a check box 16 px. Without this, 16-px icons are clipped and
// GTK complains about allocations below the minimum. The sizes are those of a 96-DPI screen,
// multiplied by the font scale as the boxes are.
std::string StyleSheet(double scale) {
    const auto px = [scale](int pixels) {
        return std::to_string(static_cast<int>(std::lround(pixels * scale))) + "px";
    };
    return "#pellicor-dialog button { min-height: 0; min-width: 0; padding: 0 " + px(2) +
           "; }\n"
           "#pellicor-dialog button image { margin: 0; padding: 0; }\n"
           "#pellicor-dialog button." +
           std::string(kPictureLeftClass) +
           " { padding-left: 0; }\n"
           "#pellicor-dialog button." +
           kPictureTopClass +
           " { padding-top: 0; }\n"
           "#pellicor-dialog entry { min-height: 0; min-width: 0; padding: 0 " +
           px(3) +
           "; }\n"
           "#pellicor-dialog checkbutton, #pellicor-dialog radiobutton {"
           " min-height: 0; padding: 0; }\n"
           "#pellicor-dialog check, #pellicor-dialog radio { min-width: " +
           px(12) + "; min-height: " + px(12) + "; margin: 0 " + px(3) +
           " 0 0; padding: 0; }\n"
           "#pellicor-dialog treeview { -GtkTreeView-vertical-separator: 0; }\n"
           "#pellicor-dialog scrollbar slider { min-width: " +
           px(6) + "; min-height: " + px(6) +
           "; }\n"
           "#pellicor-dialog frame > border { margin: 0; }\n";
}

GdkEventType CurrentEventType() {
    // GTK returns a copy that must be freed, or null when no event is being handled. In a deferred
    // call the type is therefore GDK_NOTHING and the questions below answer false.
    GdkEvent* event = gtk_get_current_event();
    if (event == nullptr) {
        return GDK_NOTHING;
    }
    const GdkEventType type = event->type;
    gdk_event_free(event);
    return type;
}

// GDK reports the second and third press of a quick series with types of their own, in addition to
// the plain press.
bool IsPointerPress(GdkEventType type) {
    return type == GDK_BUTTON_PRESS || type == GDK_2BUTTON_PRESS || type == GDK_3BUTTON_PRESS ||
           type == GDK_TOUCH_BEGIN;
}

gboolean StopKeyboardNavigation(GtkWidget*, GtkDirectionType, gpointer) {
    return TRUE;  // handled here: the focus stays where it is
}

}  // namespace

// GDK gives -1 when no resolution is set, which counts as 96 DPI. A resolution of 120 gives 1.25.
double FontScale() {
    GdkScreen* screen = gdk_screen_get_default();
    const double resolution = screen != nullptr ? gdk_screen_get_resolution(screen) : -1.0;
    return resolution > 0 ? resolution / 96.0 : 1.0;
}

// The whole number of device pixels per GTK pixel, separate from FontScale. A window without a
// widget yet has no scale of its own, so the primary monitor's stands in, and 1 without a monitor.
int WindowScale(const wxTopLevelWindow& window) {
    auto* widget = static_cast<GtkWidget*>(window.GetHandle());
    if (widget != nullptr) {
        return std::max(1, gtk_widget_get_scale_factor(widget));
    }
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display != nullptr ? gdk_display_get_primary_monitor(display) : nullptr;
    return monitor != nullptr ? std::max(1, gdk_monitor_get_scale_factor(monitor)) : 1;
}

// The font scale is read once, here, so the sheet does not follow a later change. Each call adds
// another provider to the screen.
void InstallCompactStyle() {
    GdkScreen* screen = gdk_screen_get_default();
    if (screen == nullptr) {
        return;
    }
    GtkCssProvider* provider = gtk_css_provider_new();
    const std::string sheet = StyleSheet(FontScale());
    gtk_css_provider_load_from_data(provider, sheet.c_str(), -1, nullptr);
    // Application priority ranks above the theme, whose minimum sizes the sheet has to override,
    // and below the user's own style.
    gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);  // the screen keeps its own reference
}

void ApplyCompactStyle(wxTopLevelWindow& window) {
    // The handle is null until the window has been created, and then no name is set, so this must
    // follow creation.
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
    // The request is read before it is cleared. A client request of 400 by 300 ends up on the
    // window, and the client area goes back to -1, its natural size.
    gtk_widget_get_size_request(client, &width, &height);
    gtk_widget_set_size_request(client, -1, -1);
    gtk_widget_set_size_request(window, width, height);
}

void AlignButtonPicture(void* buttonWidget, bool left, bool top, int windowScale) {
    if (!GTK_IS_BUTTON(buttonWidget)) {
        return;
    }
    GtkWidget* button = GTK_WIDGET(buttonWidget);
    GtkWidget* picture = gtk_bin_get_child(GTK_BIN(button));
    if (picture == nullptr) {
        return;
    }
    // GTK multiplies margins by its window scale; a margin is at least one of its pixels.
    const int room =
        std::max(1, static_cast<int>(std::lround(kPictureRoom / static_cast<double>(windowScale))));
    GtkStyleContext* style = gtk_widget_get_style_context(button);
    // Aligned, the picture gets only its own size from the button, at the content box's edge,
    // where GTK would otherwise give it the whole box to be centred in.
    if (left) {
        gtk_style_context_add_class(style, kPictureLeftClass);
        gtk_widget_set_halign(picture, GTK_ALIGN_START);
        gtk_widget_set_margin_start(picture, room);
    }
    if (top) {
        gtk_style_context_add_class(style, kPictureTopClass);
        gtk_widget_set_valign(picture, GTK_ALIGN_START);
        gtk_widget_set_margin_top(picture, room);
    }
}

// An arrow key pressed at the end of the text emits this signal; unhandled, GTK would go on to
// move the focus to a neighbouring widget. A null pointer or a widget other than a single-line
// entry fails the check and is left alone.
void KeepFocusAtEditEnds(void* entryWidget) {
    if (GTK_IS_ENTRY(entryWidget)) {
        g_signal_connect(entryWidget, "keynav-failed", G_CALLBACK(StopKeyboardNavigation), nullptr);
    }
}

void DescribeAsSpinButton(void* widget, const char* name, const char* description) {
    if (!GTK_IS_WIDGET(widget)) {
        return;
    }
    AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(widget));
    if (accessible == nullptr) {
        return;
    }
    // Assistive tools see a drawn widget only as its generic kind, so the role has to be set by
    // hand.
    atk_object_set_role(accessible, ATK_ROLE_SPIN_BUTTON);
    atk_object_set_name(accessible, name);
    atk_object_set_description(accessible, description);
}

void NameForScreenReaders(void* widget, const char* name) {
    if (!GTK_IS_WIDGET(widget)) {
        return;
    }
    if (AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(widget))) {
        atk_object_set_name(accessible, name);
    }
}

// A release counts because a click may take effect only then. OnWidgetFocus relies on this to tell
// a person's focus move from GTK's own, which may come with no event at all.
bool HandlingPersonInput() {
    const GdkEventType type = CurrentEventType();
    return IsPointerPress(type) || type == GDK_BUTTON_RELEASE || type == GDK_KEY_PRESS;
}

// The third press has already arrived as a plain press, so OnListPress drops this extra event
// rather than count it twice.
bool HandlingTripleClick() {
    return CurrentEventType() == GDK_3BUTTON_PRESS;
}

DoubleClickLimits DoubleClickSettings() {
    DoubleClickLimits limits;
    if (GtkSettings* settings = gtk_settings_get_default()) {
        // GTK writes each value through the pointer as a gint, so the fields must be of that type.
        // Without settings the defaults of DoubleClickLimits remain.
        g_object_get(settings, "gtk-double-click-time", &limits.milliseconds,
                     "gtk-double-click-distance", &limits.distance, nullptr);
    }
    return limits;
}

}  // namespace platform::wx
