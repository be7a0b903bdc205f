// CBuilderApp: the application, which runs the one dialog and ends when it ends.
#pragma once

#include <span>

#include "core/build_profile.h"
#include "platform/application.h"
#include "platform/host.h"
#include "ui/process_context.h"

namespace ui {

// The application has no name of its own: the host gives the program file's base name,
// which captions every message box shown without a caption.
class CBuilderApp : public platform::Application {
  public:
    CBuilderApp(const core::BuildProfile& profile, ProcessContext& context)
        : profile_(profile), context_(context) {}

    // One entry: the help command, to the default help handler.
    std::span<const CommandEntry> GetMessageMap() const override;

    // Runs the dialog to its end and returns false: there is no message loop of the
    // application after it, so the program ends with the dialog.
    bool InitInstance(platform::Host& host);

  private:
    const core::BuildProfile& profile_;
    ProcessContext& context_;
};

}  // namespace ui
