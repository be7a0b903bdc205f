// The records that live for the whole process, outside the dialog: the one chooser record
// that every file chooser fills in, and the titles and options remembered during the run.
#pragma once

#include "core/builder.h"
#include "core/settings_memory.h"
#include "platform/chooser.h"

namespace ui {

// A program makes one in main; each test makes its own, so no run sees another's leftovers.
struct ProcessContext {
    platform::ChooserRecord chooser;
    core::SettingsMemory memory;
    // How "Save ..." writes its output; tests put a failing write here to play a full disk.
    core::BuildOptions buildOptions;
};

}  // namespace ui
