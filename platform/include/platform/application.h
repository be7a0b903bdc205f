// The application: the object a program runs, its main window, and the commands that reach
// it when the main window has no handler of its own (the help key's command among them).
#pragma once

#include <span>
#include <string_view>

namespace platform {

class Dialog;

class Application {
  public:
    // One entry of the application's map: a command and its handler.
    struct CommandEntry {
        int commandId;
        void (*handler)(Application&);
    };

    Application() = default;
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    virtual std::span<const CommandEntry> GetMessageMap() const { return {}; }

    // The window whose unhandled commands come here; nullptr for none.
    void setMainWindow(Dialog* window);
    Dialog* mainWindow() const { return mainWindow_; }

    // Runs the map's handler of a command the main window did not take; false without one.
    bool OnCmdMsg(int commandId);

    // The default help handler. The program has no help file, and says so.
    void OnHelp();

  private:
    Dialog* mainWindow_ = nullptr;
};

// The text the default help handler shows, under the application's name.
inline constexpr std::string_view kNoHelpText = "There is no help file for this program.";

}  // namespace platform
