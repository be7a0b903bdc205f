/* A small window from which files can be dragged, as from a file manager: its whole area
   is a copy drag source of text/uri-list that offers the files named on the command line.
   Usage: drag_source FILE...   The window is titled "drag source" and sits at 0,0. */
#include <stdlib.h>

#include <gtk/gtk.h>

static gchar** uris;

static void OnDragDataGet(GtkWidget* widget, GdkDragContext* context, GtkSelectionData* data,
                          guint info, guint time, gpointer user) {
    (void)widget;
    (void)context;
    (void)info;
    (void)time;
    (void)user;
    gtk_selection_data_set_uris(data, uris);
}

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    if (argc < 2) {
        g_printerr("usage: %s FILE...\n", argv[0]);
        return 2;
    }
    uris = g_new0(gchar*, argc);
    for (int i = 1; i < argc; ++i) {
        gchar* absolute = g_canonicalize_filename(argv[i], NULL);
        uris[i - 1] = g_filename_to_uri(absolute, NULL, NULL);
        g_free(absolute);
        if (uris[i - 1] == NULL) {
            g_printerr("%s: cannot make a URI of %s\n", argv[0], argv[i]);
            return 2;
        }
    }

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "drag source");
    gtk_window_set_default_size(GTK_WINDOW(window), 120, 120);
    gtk_window_move(GTK_WINDOW(window), 0, 0);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);

    GtkWidget* box = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(box), gtk_label_new("files"));
    gtk_container_add(GTK_CONTAINER(window), box);
    static const GtkTargetEntry targets[] = {{"text/uri-list", 0, 0}};
    gtk_drag_source_set(box, GDK_BUTTON1_MASK, targets, 1, GDK_ACTION_COPY);
    g_signal_connect(box, "drag-data-get", G_CALLBACK(OnDragDataGet), NULL);

    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
