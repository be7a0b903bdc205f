// The start of a test program that shows the dialog on the current display: wx set up with a
// plain application object, its start-up messages kept quiet, the programs' compact style
// sheet in place.
#pragma once

#include <cstdio>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include "platform/wx/gtk_tweaks.h"

namespace wx_test {

// False, with a line on stderr under the program's name, when there is no display to use.
inline bool StartOnDisplay(int argc, char** argv, const char* name) {
    wxApp::SetInstance(new wxApp());
    bool started = false;
    {
        wxLogNull quiet;
        started = wxEntryStart(argc, argv);
    }
    if (!started || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "%s: cannot open a display\n", name);
        return false;
    }
    platform::wx::InstallCompactStyle();
    return true;
}

}  // namespace wx_test
