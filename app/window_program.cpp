#include "window_program.h"

#include "core/fs/file_system.h"
#include "ui/builder_app.h"
#include "ui/process_context.h"
#ifdef _WIN32
#include "platform/win32/win32_host.h"
#else
#include "platform/wx/wx_host.h"
#endif

int RunWindowProgram(const core::BuildProfile& profile, int argc, char** argv) {
    core::fs::PrepareProcess();
    ui::ProcessContext context;
    const auto initInstance = [&profile, &context](platform::Host& host) {
        // Lives only for this call; the context, declared outside the callback, outlives it.
        ui::CBuilderApp app(profile, context);
        app.InitInstance(host);
    };
#ifdef _WIN32
    (void)argc;
    (void)argv;
    return platform::win32::RunWithWin32(initInstance);
#else
    return platform::wx::RunWithWx(argc, argv, initInstance);
#endif
}
