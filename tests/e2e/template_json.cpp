// Writes the main dialog's template as JSON, so that the end-to-end tests find each control at
// the place the program itself gives it. Usage: e2e_template_json OUTPUT.json
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/dialog_template.h"
#include "res/main_template.h"
#include "res/resource.h"

namespace {

using namespace platform;

struct Named {
    int id;
    std::string_view name;
};

// The tests ask for controls by the names of their identifiers. A control missing here
// fails the build, so a new one cannot be left out unnoticed.
#define NAMED(id)    \
    Named {          \
        res::id, #id \
    }
constexpr Named kNames[] = {
    NAMED(IDC_STATIC),    NAMED(IDC_GAMELIST), NAMED(IDC_ADD),         NAMED(IDC_SPEEDHACK),
    NAMED(IDC_BIOS1),     NAMED(IDC_PAL),      NAMED(IDC_FOLLOWVALUE), NAMED(IDC_FOLLOWSPRITE),
    NAMED(IDC_FOLLOWMEM), NAMED(IDC_SAVE),     NAMED(IDC_TITLE),       NAMED(IDC_REMOVE),
    NAMED(IDC_FILENAME),  NAMED(IDC_SPLASH),   NAMED(IDC_SIZE),        NAMED(IDC_TOTAL),
    NAMED(IDC_REMEMBER),  NAMED(IDC_SORT),     NAMED(IDC_MORE),        NAMED(IDC_MOVE),
    NAMED(IDC_SMS),       NAMED(IDC_SMS2),     NAMED(IDC_GAMEGEAR),    NAMED(IDC_BIOS2),
    NAMED(IDC_BIOSGAMES),
};
#undef NAMED

std::string_view NameOf(int id) {
    for (const Named& named : kNames) {
        if (named.id == id) {
            return named.name;
        }
    }
    return {};
}

std::string_view KindName(ControlKind kind) {
    switch (kind) {
        case ControlKind::ListBox:
            return "ListBox";
        case ControlKind::PushButton:
            return "PushButton";
        case ControlKind::CheckBox:
            return "CheckBox";
        case ControlKind::RadioButton:
            return "RadioButton";
        case ControlKind::Edit:
            return "Edit";
        case ControlKind::Static:
            return "Static";
        case ControlKind::GroupBox:
            return "GroupBox";
        case ControlKind::UpDown:
            return "UpDown";
    }
    return "";
}

// Names and kinds are identifiers, so they need no escapes.
std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

std::string Size(int width, int height) {
    return "{\"width\": " + std::to_string(width) + ", \"height\": " + std::to_string(height) + "}";
}

// The pixels are each edge converted, as the window places its widgets.
std::string Control(const ControlSpec& spec, std::string_view name) {
    std::string out = "    {\"name\": " + Quoted(name) + ", \"id\": " + std::to_string(spec.id) +
                      ", \"kind\": " + Quoted(KindName(spec.kind)) + ",\n";
    out += "     \"units\": {\"x\": " + std::to_string(spec.x) +
           ", \"y\": " + std::to_string(spec.y) + ", \"width\": " + std::to_string(spec.width) +
           ", \"height\": " + std::to_string(spec.height) + "},\n";
    out += "     \"pixels\": {\"left\": " + std::to_string(DialogUnitsToPixelsX(spec.x)) +
           ", \"top\": " + std::to_string(DialogUnitsToPixelsY(spec.y)) +
           ", \"right\": " + std::to_string(DialogUnitsToPixelsX(spec.x + spec.width)) +
           ", \"bottom\": " + std::to_string(DialogUnitsToPixelsY(spec.y + spec.height)) + "}}";
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.json\n", argv[0]);
        return 2;
    }
    // The captions of the two BIOS check boxes differ between the profiles; no place does.
    const res::MainTemplate mainTemplate("", "");
    const DialogTemplate& dialog = mainTemplate.get();

    std::string json =
        "{\n  \"dialog\": \"IDD_MAIN\", \"id\": " + std::to_string(dialog.id) + ",\n";
    json += "  \"units\": " + Size(dialog.width, dialog.height) + ",\n";
    json += "  \"pixels\": " +
            Size(DialogUnitsToPixelsX(dialog.width), DialogUnitsToPixelsY(dialog.height)) + ",\n";
    json += "  \"controls\": [\n";
    for (std::size_t i = 0; i < dialog.controls.size(); ++i) {
        const ControlSpec& spec = dialog.controls[i];
        const std::string_view name = NameOf(spec.id);
        if (name.empty()) {
            std::fprintf(stderr, "%s: control %d of the template has no name here\n", argv[0],
                         spec.id);
            return 1;
        }
        json += Control(spec, name) + (i + 1 < dialog.controls.size() ? ",\n" : "\n");
    }
    json += "  ]\n}\n";

    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(json.data(), 1, json.size(), out) == json.size();
    if (std::fclose(out) != 0 || !written) {
        std::perror(argv[1]);
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
