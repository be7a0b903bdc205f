// What the binding asks of GTK's file chooser directly: wx carries file names as text, and a
// name that is not valid UTF-8 comes back from wx as an empty path. Paths are bytes, so the
// chooser's first folder and name, its filters and the files chosen go to and from GTK as the
// file system's bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

typedef struct _GtkFileChooser GtkFileChooser;
typedef struct _GtkFileFilter GtkFileFilter;

namespace platform::wx {

// The chooser's title as UTF-8 text: the request's, or without one the title the original
// platform's common dialogs show, "Open" or "Save As" (wx would say "Select a file").
std::string ShownTitle(const ChooserRequest& request);

// A filter shown by its display text that takes the files whose name matches one of its
// patterns, letter case aside, by the name's bytes. GTK's own patterns match the name as it is
// shown, which for a name that is not UTF-8 ends in " (invalid encoding)". Folders are always
// shown, whatever the filter.
GtkFileFilter* NewFileFilter(const ChooserFilter& filter);

// Replaces the chooser's filters with the request's and shows the one asked for.
void SetFilters(GtkFileChooser* chooser, const ChooserRequest& request);
// The 0-based index of the filter shown, or the request's when there is none.
std::size_t ShownFilter(GtkFileChooser* chooser, const ChooserRequest& request);

// Opens the chooser in the request's folder with its first name: in an open chooser the file
// of that name is selected; in a save chooser the name goes into the name field, which holds
// only text, so a name that is not UTF-8 shows each odd byte as U+FFFD.
void SetStart(GtkFileChooser* chooser, const ChooserRequest& request);

// The confirmed files as the file system's bytes, in the chooser's order.
std::vector<std::string> ChosenPaths(GtkFileChooser* chooser, const ChooserRequest& request);

// A save chooser confirmed with the proposed name as the name field showed it names the
// proposed name's own bytes; any other path stays as it is.
std::string KeptProposedName(std::string path, std::string_view proposedName);

}  // namespace platform::wx
