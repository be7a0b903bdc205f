// GTK's file chooser, given and asked for file names as bytes.
#include "gtk_chooser.h"

#include <gtk/gtk.h>

#include "base/path.h"
#include "platform/chooser.h"
#include "text_bytes.h"

namespace platform::wx {
namespace {

using Patterns = std::vector<std::string>;

// GTK calls this for a file with the filter's own pattern list as data. The first matching pattern
// settles it, and an empty list rejects every file.
gboolean MatchesName(const GtkFileFilterInfo* info, gpointer data) {
    // Only local files have a file name; they are the only ones the program can read.
    if ((info->contains & GTK_FILE_FILTER_FILENAME) == 0 || info->filename == nullptr) {
        return FALSE;
    }
    // Both views borrow GTK's string, so nothing is copied, and they must not outlive this call.
    const std::string_view path(info->filename);
    const std::string_view name = path.substr(base::FileNameStart(path));
    for (const std::string& pattern : *static_cast<const Patterns*>(data)) {
        if (MatchesPattern(name, pattern)) {
            return TRUE;
        }
    }
    return FALSE;
}

// Frees the list that NewFileFilter allocates; the cast must name the same type as that new
// expression.
void DeletePatterns(gpointer data) {
    delete static_cast<Patterns*>(data);
}

// GTK's text is UTF-8: odd bytes are shown as U+FFFD.
std::string ShownText(std::string_view bytes) {
    return TextBytes(DisplayText(bytes));
}

}  // namespace

std::string ShownTitle(const ChooserRequest& request) {
    if (!request.title.empty()) {
        return ShownText(request.title);
    }
    return request.mode == ChooserRequest::Mode::Open ? "Open" : "Save As";
}

// The result carries a floating reference, which the chooser takes over when the filter is added;
// a caller that never adds it has to release it.
GtkFileFilter* NewFileFilter(const ChooserFilter& filter) {
    GtkFileFilter* gtkFilter = gtk_file_filter_new();
    gtk_file_filter_set_name(gtkFilter, ShownText(filter.display).c_str());
    // The flag makes GTK fill in the file name that MatchesName reads. The patterns are copied to
    // the heap because the filter can outlive the request; GTK runs DeletePatterns when it drops
    // the filter.
    gtk_file_filter_add_custom(gtkFilter, GTK_FILE_FILTER_FILENAME, MatchesName,
                               new Patterns(filter.patterns), DeletePatterns);
    return gtkFilter;
}

void SetFilters(GtkFileChooser* chooser, const ChooserRequest& request) {
    // The list cells are the caller's to free but the filters are not. Removing a filter leaves
    // this separate list intact, so the walk can go on.
    GSList* old = gtk_file_chooser_list_filters(chooser);
    for (GSList* item = old; item != nullptr; item = item->next) {
        gtk_file_chooser_remove_filter(chooser, GTK_FILE_FILTER(item->data));
    }
    g_slist_free(old);
    GtkFileFilter* shown = nullptr;
    for (std::size_t i = 0; i < request.filters.size(); ++i) {
        GtkFileFilter* filter = NewFileFilter(request.filters[i]);
        gtk_file_chooser_add_filter(chooser, filter);  // takes the new filter's reference
        // The first filter stands in until the requested one turns up: with three filters, index 2
        // ends on the third, while index 7 stays on the first.
        if (i == request.filterIndex || shown == nullptr) {
            shown = filter;
        }
    }
    if (shown != nullptr) {
        gtk_file_chooser_set_filter(chooser, shown);
    }
}

std::size_t ShownFilter(GtkFileChooser* chooser, const ChooserRequest& request) {
    GSList* filters = gtk_file_chooser_list_filters(chooser);
    // The position matches the request's numbering because SetFilters adds filters in request
    // order; a filter not in the list gives -1.
    const gint index = g_slist_index(filters, gtk_file_chooser_get_filter(chooser));
    g_slist_free(filters);
    return index >= 0 ? static_cast<std::size_t>(index) : request.filterIndex;
}

void SetStart(GtkFileChooser* chooser, const ChooserRequest& request) {
    const std::string& folder = request.initialDirectory;
    if (!folder.empty()) {
        gtk_file_chooser_set_current_folder(chooser, folder.c_str());
    }
    const std::string& name = request.initialName;
    if (name.empty()) {
        return;
    }
    if (request.mode == ChooserRequest::Mode::Save) {
        gtk_file_chooser_set_current_name(chooser, ShownText(name).c_str());
        return;
    }
    std::string path = name;
    // A relative name is joined to the folder with exactly one slash between: "/home/a" and
    // "b.txt" give "/home/a/b.txt", and "/" gives "/b.txt". An absolute name is used unchanged.
    if (name.front() != '/' && !folder.empty()) {
        path = folder.back() == '/' ? folder + name : folder + '/' + name;
    }
    gtk_file_chooser_set_filename(chooser, path.c_str());
}

std::vector<std::string> ChosenPaths(GtkFileChooser* chooser, const ChooserRequest& request) {
    std::vector<std::string> paths;
    GSList* names = gtk_file_chooser_get_filenames(chooser);
    for (GSList* item = names; item != nullptr; item = item->next) {
        // Each name belongs to the caller, so it is copied before being freed; a null list yields
        // an empty result.
        paths.emplace_back(static_cast<const char*>(item->data));
        g_free(item->data);
    }
    g_slist_free(names);
    if (request.mode == ChooserRequest::Mode::Save && paths.size() == 1) {
        paths.front() = KeptProposedName(std::move(paths.front()), request.initialName);
    }
    return paths;
}

std::string KeptProposedName(std::string path, std::string_view proposedName) {
    const std::string shown = ShownText(proposedName);
    if (shown == proposedName) {
        return path;  // the name field held the name as it is
    }
    const std::size_t start = base::FileNameStart(path);
    if (std::string_view(path).substr(start) == shown) {
        path.replace(start, std::string::npos, proposedName);
    }
    return path;
}

}  // namespace platform::wx
