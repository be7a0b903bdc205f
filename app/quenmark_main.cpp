// Quenmark: the compilation builder with the second build profile.
#include "core/build_profile.h"
#include "core/fs/file_system.h"
#include "platform/wx/wx_host.h"
#include "ui/builder_app.h"
#include "ui/process_context.h"

int main(int argc, char** argv) {
    core::fs::PrepareProcess();
    ui::ProcessContext context;
    return platform::wx::RunWithWx(argc, argv, [&context](platform::Host& host) {
        ui::CBuilderApp app(core::kQuenmarkProfile, context);
        app.InitInstance(host);
    });
}
