// The command line's messages: one line each on standard error, as "PROGRAM: error: ..." or
// "PROGRAM: warning: ...", naming files as the user typed them and giving the system's reason.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace cli {

class Reporter {
  public:
    Reporter(std::string_view programName, std::ostream& err)
        : programName_(programName), err_(err) {}

    void error(std::string_view text) { line("error: ", text); }
    void warning(std::string_view text) { line("warning: ", text); }
    // A line without a level, for what follows from an error already told.
    void note(std::string_view text) { line("", text); }

    std::string_view programName() const { return programName_; }
    int errors() const { return errors_; }

    // Where lines go: written as they come; kept back, for lines that a later one may make moot;
    // or forgotten.
    enum class Flow { Through, HoldBack, Silent };
    // To Through, the lines kept back are written first, in order; to anything else, forgotten.
    void setFlow(Flow flow);
    // The lines kept back are forgotten.
    void forgetHeld() { held_.clear(); }

  private:
    void line(std::string_view level, std::string_view text);

    std::string programName_;
    std::ostream& err_;
    int errors_ = 0;
    Flow flow_ = Flow::Through;
    std::vector<std::pair<std::string, std::string>> held_;  // level and text
};

// A file name in single quotes, as it goes into a message: each byte that is not part of a
// printable UTF-8 character as \xHH and a quote or backslash after a backslash, so that the
// message stays one line and a name cannot send the terminal a command.
std::string Quoted(std::string_view name);

// A file name as a summary line on standard output shows it: escaped as Quoted escapes it, a
// backslash and nothing else guarded, without the quotes.
std::string Unquoted(std::string_view name);

// ": " and the reason's text, or nothing when there is no reason.
std::string Because(const std::error_code& reason);

}  // namespace cli
