// GTK's file chooser given file names as bytes: what its filters take, and the proposed name
// of a save chooser that the name field could only show as text.
#include "platform/wx/gtk_chooser.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <string_view>

#include "platform/wx/text_bytes.h"

namespace platform::wx {
namespace {

// One filter decision: `filter` is asked about the file at `path`, and `shown` is whether the
// chooser should list it.
struct Filtered {
    const char* what;
    ChooserFilter filter;
    const char* path;  // nullptr: a file that is not local and has no file name
    bool shown;
};

// Takes what follows the last slash; with no slash, rfind gives npos, which wraps to 0 on adding
// 1, so the whole path is the name. The name goes to display text and back, and a name that
// changes on the way had bytes the text could not hold. For "/g/\xE9t\xE9.ngp" the result
// therefore ends in " (invalid encoding)" instead of ".ngp", and a pattern such as *.ngp matched
// against it would miss the file.
std::string ShownName(std::string_view path) {
    const std::string_view name = path.substr(path.rfind('/') + 1);
    const std::string text = TextBytes(DisplayText(name));
    return text == name ? text : text + " (invalid encoding)";
}

TEST(GtkChooserTest, FiltersMatchTheNameBytesRegardlessOfCase) {
    const ChooserFilter games{"*.NGP;*.WS", {"*.NGP", "*.WS"}};
    // Expected to take names without a dot too, such as README, which a literal reading of the
    // pattern would refuse.
    const ChooserFilter any{"*.*", {"*.*"}};
    const Filtered cases[] = {
        {"name as the pattern", games, "/g/A.NGP", true},
        {"lower-case name", games, "/g/a.ngp", true},
        {"second pattern, mixed case", games, "/g/c.Ws", true},
        {"name that is not UTF-8", games, "/g/\xE9t\xE9.ngp", true},
        {"in a folder whose name is not UTF-8", games, "/g/caf\xE9/a.ngp", true},
        {"other extension", games, "/g/d.txt", false},
        {"only the name counts, not its folder", games, "/g/x.ngp/d.txt", false},
        {"pattern longer than the name", games, "/g/ngp", false},
        {"any file: a name without a dot", any, "/g/README", true},
        {"any file: not UTF-8", any, "/g/r\xE9sum\xE9", true},
        {"a file without a local name", games, nullptr, false},
    };
    for (const Filtered& c : cases) {
        GtkFileFilter* filter = NewFileFilter(c.filter);
        // A new filter carries a floating reference; sinking it makes this test the owner, so the
        // unref at the end of the pass frees it.
        g_object_ref_sink(filter);
        // The name as GTK shows it, which its own patterns would be matched against.
        const std::string shown = c.path == nullptr ? "remote.ngp" : ShownName(c.path);
        GtkFileFilterInfo info{};
        info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
        info.display_name = shown.c_str();
        // `contains` tells the filter which fields are filled in. Without a path only the display
        // name is, and "remote.ngp" would fit *.NGP, so the expected refusal shows that the
        // display name alone never decides.
        if (c.path != nullptr) {
            info.contains =
                static_cast<GtkFileFilterFlags>(info.contains | GTK_FILE_FILTER_FILENAME);
            info.filename = c.path;
        }
        EXPECT_EQ(gtk_file_filter_filter(filter, &info) != FALSE, c.shown) << c.what;
        g_object_unref(filter);
    }
}

TEST(GtkChooserTest, TitleIsTheRequestsOrTheChooserKindsOwn) {
    struct Case {
        ChooserRequest::Mode mode;
        const char* title;
        const char* shown;
    };
    // An empty title falls back to the one for the mode.
    const Case cases[] = {
        {ChooserRequest::Mode::Open, "", "Open"},
        {ChooserRequest::Mode::Save, "", "Save As"},
        {ChooserRequest::Mode::Open, "Add files...", "Add files..."},
        {ChooserRequest::Mode::Save, "Caf\xE9", "Caf\xEF\xBF\xBD"},  // odd byte as U+FFFD
    };
    for (const Case& c : cases) {
        ChooserRequest request;
        request.mode = c.mode;
        request.title = c.title;
        EXPECT_EQ(ShownTitle(request), c.shown) << c.title;
    }
}

TEST(GtkChooserTest, FilterBoxShowsTheDisplayTextAsUtf8) {
    for (const auto& [display, shown] : {std::pair<std::string, std::string>{"*.NGP", "*.NGP"},
                                         {"Caf\xE9 *.NGP", "Caf\xEF\xBF\xBD *.NGP"}}) {
        GtkFileFilter* filter = NewFileFilter({display, {"*.NGP"}});
        g_object_ref_sink(filter);
        // The name belongs to the filter, so it is compared before the unref.
        EXPECT_EQ(gtk_file_filter_get_name(filter), shown);
        g_object_unref(filter);
    }
}

struct Confirmed {
    const char* what;
    std::string path;      // what GTK returned
    std::string proposed;  // the name the chooser was opened with
    std::string taken;
};

TEST(GtkChooserTest, ProposedNameKeptAsShownNamesItsOwnBytes) {
    // The proposal's bytes come back only when the whole last component equals the proposal as
    // shown: "n\xE9.GBA" is shown as n, U+FFFD, ".GBA", and a returned path ending in exactly that
    // name gets \xE9 back. The folder stays as returned, even when it is another one or is not
    // UTF-8 itself. "xn" before the same ending is a different name and is left alone.
    const Confirmed cases[] = {
        {"kept, not UTF-8", "/out/caf\xE9/n\xEF\xBF\xBD.GBA", "n\xE9.GBA",
         "/out/caf\xE9/n\xE9.GBA"},
        {"kept in another folder", "/else/n\xEF\xBF\xBD.GBA", "n\xE9.GBA", "/else/n\xE9.GBA"},
        {"kept, UTF-8", "/out/Corvane.GBA", "Corvane.GBA", "/out/Corvane.GBA"},
        {"another name typed", "/out/other.GBA", "n\xE9.GBA", "/out/other.GBA"},
        {"the shown name as part of a longer one", "/out/xn\xEF\xBF\xBD.GBA", "n\xE9.GBA",
         "/out/xn\xEF\xBF\xBD.GBA"},
        {"a real U+FFFD typed where the proposal is UTF-8", "/out/\xEF\xBF\xBD.GBA", "x.GBA",
         "/out/\xEF\xBF\xBD.GBA"},
        {"no proposal", "/out/a.GBA", "", "/out/a.GBA"},
    };
    for (const Confirmed& c : cases) {
        EXPECT_EQ(KeptProposedName(c.path, c.proposed), c.taken) << c.what;
    }
}

}  // namespace
}  // namespace platform::wx
