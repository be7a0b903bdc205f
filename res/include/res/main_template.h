// The dialog template IDD_MAIN: the one window of the program, as a data table.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/dialog_template.h"

namespace res {

// The template in its full layout; the dialog narrows itself to the compact one at start.
inline constexpr int kMainWidth = 320;
inline constexpr int kMainHeight = 178;
inline constexpr std::size_t kMainControlCount = 26;

// IDD_MAIN with the two BIOS captions of one build profile. The platform's DialogTemplate
// only views its texts and controls, so this object keeps them; it must outlive the dialog
// made from it, and it stays where it was made.
class MainTemplate {
  public:
    MainTemplate(std::string_view bios1Caption, std::string_view bios2Caption);
    MainTemplate(const MainTemplate&) = delete;
    MainTemplate& operator=(const MainTemplate&) = delete;

    const platform::DialogTemplate& get() const { return template_; }

  private:
    std::string bios1Caption_;
    std::string bios2Caption_;
    std::array<platform::ControlSpec, kMainControlCount> controls_;
    platform::DialogTemplate template_;
};

}  // namespace res
