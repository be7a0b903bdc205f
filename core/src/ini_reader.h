// Reading the settings file line by line through a buffer of fixed size, whatever the file's
// length: of each line only what is asked for is held, and the rest of it is read past.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "ini_text.h"

namespace core {

enum class IniLineEnd { None, Lf, CrLf };

std::string_view TextOf(IniLineEnd end);

// How much of a line is held. Reading past the rest costs time, not memory.
struct IniReadLimits {
    std::size_t nameBytes = 0;      // a longer section or key name is marked cut
    std::size_t valueCapacity = 0;  // a value is held as CutIniValue gives it for this capacity
};

// One line as ParseIniLine sees it, with where its parts lie in the file.
struct ReadIniLine {
    IniLineKind kind = IniLineKind::Other;
    std::string name;      // blanks around it removed; empty when cut
    bool nameCut = false;  // longer than IniReadLimits::nameBytes: it equals no name asked for
    std::string value;     // a key's value, blanks around it removed, cut to the capacity
    std::int64_t start = 0;
    // A key line's value starts here, after the '=' and the blanks behind it; at textEnd when
    // only blanks follow the '='.
    std::int64_t valueStart = 0;
    std::int64_t textEnd = 0;  // where the line end starts (the end of the file for None)
    IniLineEnd end = IniLineEnd::None;
    bool textEndsInCr = false;  // its text, without the line end, ends in a carriage return

    std::int64_t next() const { return textEnd + static_cast<std::int64_t>(TextOf(end).size()); }
};

// A section or key line named name, in any letter case; a cut name is none.
inline bool IniLineIsNamed(const ReadIniLine& line, std::string_view name) {
    return !line.nameCut && IniNamesEqual(line.name, name);
}

// Reads the lines of an open file from its start by position, so the file position is not used.
// Lines end as SplitIniLines ends them; a byte order mark at the start of the file is passed
// over as ParseIniLine passes it over.
class IniLineReader {
  public:
    static constexpr std::size_t kBufferSize = std::size_t{1} << 16;
    static constexpr std::size_t kMinBufferSize = 4;  // holds a byte order mark at once

    // No file (nullptr) reads as an empty file.
    IniLineReader(std::FILE* file, IniReadLimits limits, std::size_t bufferSize = kBufferSize);

    // The next line into line (whose strings keep their room from line to line); false at the
    // end of the file or when reading fails.
    bool next(ReadIniLine& line);
    bool failed() const { return failed_; }

  private:
    enum class Part { Lead, SectionName, KeyName, ValueLead, Value, Rest };

    bool fill();
    void feed(const char* text, std::size_t size, std::int64_t offset);
    void feedName(char c);
    void feedValue(char c);
    void finish(IniLineEnd end, std::int64_t textEnd);

    std::FILE* file_;
    IniReadLimits limits_;
    std::size_t bufferSize_;
    std::unique_ptr<char[]> buffer_;
    std::int64_t bufferOffset_ = 0;  // of the buffer's first byte in the file
    std::size_t filled_ = 0;
    std::size_t pos_ = 0;
    bool started_ = false;
    bool ended_ = false;
    bool failed_ = false;

    // The line being read.
    ReadIniLine* line_ = nullptr;
    Part part_ = Part::Lead;
    std::size_t solid_ = 0;   // bytes of the name or value held, without the blanks behind
    bool pendingCr_ = false;  // a carriage return at the end of the buffer
    char lastByte_ = 0;
};

}  // namespace core
