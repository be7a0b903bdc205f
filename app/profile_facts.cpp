// Build-time tool: writes the facts of the profiles the build makes, from the profile table, as
// JSON for the tests and scripts, and each windowed program's desktop entry from the template.
// Usage: profile_facts FACTS.json DESKTOP_TEMPLATE DESKTOP_DIR PROGRAM...
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "core/build_profile.h"

namespace {

// The table's texts are plain ASCII; quotes and backslashes are escaped all the same.
std::string Json(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + "\"";
}

std::string Hex(const std::array<std::uint8_t, 4>& bytes) {
    std::string text;
    for (const std::uint8_t byte : bytes) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", byte);
        text += pair;
    }
    return text;
}

std::string Facts(const core::Deliverable& row) {
    const core::BuildProfile& p = row.profile;
    return "  {\"windowProgram\": " + Json(row.windowProgram) +
           ", \"commandProgram\": " + Json(row.commandProgram) +
           ", \"windowTitle\": " + Json(p.windowTitle) +
           ", \"emulatorFile\": " + Json(p.emulatorFile) + ", \"entryMagic\": \"" +
           Hex(p.entryMagic) + "\", \"bios1Caption\": " + Json(p.bios1Caption) +
           ", \"bios2Caption\": " + Json(p.bios2Caption) + "}";
}

void Replace(std::string& text, std::string_view name, std::string_view value) {
    for (std::size_t at = text.find(name); at != std::string::npos;
         at = text.find(name, at + value.size())) {
        text.replace(at, name.size(), value);
    }
}

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: profile_facts FACTS.json DESKTOP_TEMPLATE DESKTOP_DIR PROGRAM...\n");
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    std::stringstream read;
    read << in.rdbuf();
    const std::string entryTemplate = read.str();
    if (!in || entryTemplate.empty()) {
        std::fprintf(stderr, "profile_facts: can't read %s\n", argv[2]);
        return 1;
    }
    std::string facts = "[\n";
    for (int i = 4; i < argc; ++i) {
        const core::Deliverable* row = core::FindDeliverable(argv[i]);
        if (row == nullptr || row->windowProgram != argv[i]) {
            std::fprintf(stderr,
                         "profile_facts: the profile list names %s, which the table lacks\n",
                         argv[i]);
            return 1;
        }
        facts += Facts(*row) + (i + 1 < argc ? ",\n" : "\n");
        std::string entry = entryTemplate;
        Replace(entry, "@TITLE@", row->profile.windowTitle);
        Replace(entry, "@PROGRAM@", row->windowProgram);
        Replace(entry, "@EMULATOR@", row->profile.emulatorFile);
        const std::string path = std::string(argv[3]) + "/" + argv[i] + ".desktop";
        if (!WriteFile(path, entry)) {
            std::fprintf(stderr, "profile_facts: can't write %s\n", path.c_str());
            return 1;
        }
    }
    if (!WriteFile(argv[1], facts + "]\n")) {
        std::fprintf(stderr, "profile_facts: can't write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
