// The web edition's start: the process prepared, the dialog run on the page's host.
#include "web_program.h"

#include "core/fs/file_system.h"
#include "platform/web/web_host.h"
#include "ui/builder_app.h"
#include "ui/process_context.h"

int RunWebProgram(const core::BuildProfile& profile, const std::string& programName) {
    core::fs::PrepareProcess();
    ui::ProcessContext context;
    return platform::web::RunWithWeb(programName, [&profile, &context](platform::Host& host) {
        ui::CBuilderApp app(profile, context);
        app.InitInstance(host);
    });
}
