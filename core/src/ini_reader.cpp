// Reading the settings file's lines through a fixed buffer.
#include "ini_reader.h"

#include <algorithm>
#include <cstring>

#include "core/fs/file_system.h"

namespace core {
namespace {

// Splits a file into lines through one reused buffer and parses each line while it streams by.
// next() finds the line ends and passes the text between them, in pieces as the buffer cuts it, to
// feed(), a state machine over part_ that fills the caller's line; finish() then trims what is
// held and records the offsets. Since a piece can stop anywhere, part_, solid_, pendingCr_ and
// lastByte_ carry the state across refills, and the bytes of a line must reach feed() in file
// order.
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

// The length of this text is what ReadIniLine::next() adds to textEnd, so it must match the bytes
// the line end takes in the file.
std::string_view TextOf(IniLineEnd end) {
    switch (end) {
        case IniLineEnd::Lf:
            return "\n";
        case IniLineEnd::CrLf:
            return "\r\n";
        case IniLineEnd::None:
            break;
    }
    return {};
}

// The buffer is sized from bufferSize_, which therefore has to stay declared before buffer_ in the
// class.
IniLineReader::IniLineReader(std::FILE* file, IniReadLimits limits, std::size_t bufferSize)
    : file_(file),
      limits_(limits),
      bufferSize_(std::max(bufferSize, kMinBufferSize)),
      buffer_(new char[bufferSize_]) {}

bool IniLineReader::fill() {
    if (ended_ || failed_) {
        return false;
    }
    bufferOffset_ += static_cast<std::int64_t>(filled_);
    pos_ = 0;
    filled_ = 0;
    if (file_ == nullptr) {
        ended_ = true;
        return false;
    }
    while (filled_ < bufferSize_) {
        const std::ptrdiff_t got = fs::ReadAt(file_, buffer_.get() + filled_, bufferSize_ - filled_,
                                              bufferOffset_ + static_cast<std::int64_t>(filled_));
        if (got < 0) {
            failed_ = true;
            return false;
        }
        if (got == 0) {
            ended_ = true;
            break;
        }
        filled_ += static_cast<std::size_t>(got);
    }
    return filled_ > 0;
}

bool IniLineReader::next(ReadIniLine& line) {
    line.kind = IniLineKind::Other;
    line.name.clear();
    line.nameCut = false;
    line.value.clear();
    line.start = bufferOffset_ + static_cast<std::int64_t>(pos_);
    line.valueStart = 0;
    line.textEnd = 0;
    line.end = IniLineEnd::None;
    line.textEndsInCr = false;
    line_ = &line;
    part_ = Part::Lead;
    solid_ = 0;
    lastByte_ = 0;

    bool any = false;
    if (!started_) {
        started_ = true;
        // The first fill holds the whole mark when the file has one: the buffer is not smaller.
        if (fill() && std::string_view(buffer_.get(), filled_).starts_with(kByteOrderMark)) {
            // The mark is stepped over but still counts as content, so a file of nothing else
            // gives one empty line, and the first line's start stays 0.
            pos_ = kByteOrderMark.size();
            any = true;
        }
    }
    for (;;) {
        if (pos_ == filled_ && !fill()) {
            if (failed_) {
                return false;
            }
            const std::int64_t end = bufferOffset_ + static_cast<std::int64_t>(pos_);
            if (pendingCr_) {
                pendingCr_ = false;
                feed("\r", 1, end - 1);  // no line feed follows: it is text
            }
            // Nothing was read since the last line end, so "a\n" gives one line and no empty one
            // after it.
            if (!any) {
                return false;
            }
            finish(IniLineEnd::None, end);
            return true;
        }
        const char* text = buffer_.get() + pos_;
        const std::size_t size = filled_ - pos_;
        const std::int64_t offset = bufferOffset_ + static_cast<std::int64_t>(pos_);
        any = true;
        const auto* newline = static_cast<const char*>(std::memchr(text, '\n', size));
        const std::size_t textSize =
            newline != nullptr ? static_cast<std::size_t>(newline - text) : size;
        if (pendingCr_) {
            pendingCr_ = false;
            // The pair was split by the buffer's edge, so the text ended one byte before this
            // buffer. With 4-byte buffers and "k=v\r\n", the line feed is at offset 4, textEnd
            // becomes 3 and the next line starts at 5.
            if (newline != nullptr && textSize == 0) {
                ++pos_;
                finish(IniLineEnd::CrLf, offset - 1);
                return true;
            }
            feed("\r", 1, offset - 1);
        }
        // Only the last carriage return is held back as a possible part of the line end. In
        // "a\r\r\n" the first one is fed as text and the line is marked textEndsInCr.
        if (textSize > 0 && text[textSize - 1] == '\r') {
            feed(text, textSize - 1, offset);
            pos_ += textSize;
            if (newline == nullptr) {
                pendingCr_ = true;  // the next byte tells whether it ends the line
                continue;
            }
            ++pos_;
            finish(IniLineEnd::CrLf, offset + static_cast<std::int64_t>(textSize) - 1);
            return true;
        }
        feed(text, textSize, offset);
        pos_ += textSize;
        if (newline != nullptr) {
            ++pos_;
            finish(IniLineEnd::Lf, offset + static_cast<std::int64_t>(textSize));
            return true;
        }
    }
}

void IniLineReader::feed(const char* text, std::size_t size, std::int64_t offset) {
    if (size == 0) {
        return;
    }
    // Noted before the parts are looked at, because the loop may return early while the rest of
    // the piece still decides textEndsInCr.
    lastByte_ = text[size - 1];
    for (std::size_t i = 0; i < size; ++i) {
        const char c = text[i];
        switch (part_) {
            case Part::Rest:
                return;
            case Part::Lead:
                if (IsBlank(c)) {
                    break;
                }
                if (c == '[') {
                    // The kind is settled by the bracket alone, so "[abc" without a closing one is
                    // still a section line; a key line becomes one only at its '='.
                    line_->kind = IniLineKind::Section;
                    part_ = Part::SectionName;
                    break;
                }
                part_ = Part::KeyName;
                [[fallthrough]];
            case Part::KeyName:
            case Part::SectionName: {
                const char terminator = part_ == Part::KeyName ? '=' : ']';
                if (line_->nameCut) {
                    // Only where the name ends matters now.
                    const void* found = std::memchr(text + i, terminator, size - i);
                    if (found == nullptr) {
                        return;
                    }
                    i = static_cast<std::size_t>(static_cast<const char*>(found) - text);
                } else if (c != terminator) {
                    feedName(c);
                    break;
                }
                // A cut name was emptied, and resizing it to solid_ could fill it with zero bytes.
                if (!line_->nameCut) {
                    line_->name.resize(solid_);
                }
                if (part_ == Part::SectionName) {
                    part_ = Part::Rest;
                    return;
                }
                line_->kind = IniLineKind::Key;
                part_ = Part::ValueLead;
                solid_ = 0;
                break;
            }
            case Part::ValueLead:
                if (IsBlank(c)) {
                    break;
                }
                line_->valueStart = offset + static_cast<std::int64_t>(i);
                part_ = Part::Value;
                [[fallthrough]];
            case Part::Value:
                feedValue(c);
                break;
        }
    }
}

// Blanks are held as they come, as far as they fit, so that a byte after them keeps them; at
// the end they are dropped. Once no more fits, any byte but a blank makes the name too long.
void IniLineReader::feedName(char c) {
    std::string& name = line_->name;
    if (IsBlank(c)) {
        if (solid_ == 0) {
            return;  // in front of the name
        }
        // With a limit of 3, "abc " holds "abc" and drops the blank, while "ab c" fills the room
        // with its blank and is cut at the c.
        if (name.size() < limits_.nameBytes) {
            name.push_back(c);
        }
        return;
    }
    if (name.size() >= limits_.nameBytes) {
        line_->nameCut = true;
        name.clear();
        return;
    }
    name.push_back(c);
    solid_ = name.size();
}

void IniLineReader::feedValue(char c) {
    std::string& value = line_->value;
    // One byte of the capacity is left unused, and capacity 0 must not wrap around. With no room
    // the value stays empty, but feed() has already noted valueStart, which is all PlanKeyEdits
    // needs of it.
    const std::size_t room = limits_.valueCapacity == 0 ? 0 : limits_.valueCapacity - 1;
    if (IsBlank(c)) {
        if (value.size() < room) {
            value.push_back(c);
        }
        return;
    }
    // A byte after the blanks makes them part of the value, as far as they fit.
    solid_ = value.size();
    // Leaving for Rest keeps the blanks already held, since finish() trims only in Value. With
    // room for 4 bytes, "ab", three blanks and "c" give "ab" and two blanks.
    if (c == '\0' || value.size() >= room) {
        part_ = Part::Rest;  // a value ends at a zero byte, and is not held past its capacity
        return;
    }
    value.push_back(c);
    solid_ = value.size();
    if (value.size() == room) {
        part_ = Part::Rest;
    }
}

void IniLineReader::finish(IniLineEnd end, std::int64_t textEnd) {
    ReadIniLine& line = *line_;
    switch (part_) {
        case Part::Lead:
        // Bytes gathered as a possible key name are discarded here, so an Other line carries no
        // name.
        case Part::KeyName:  // no '=': neither a section nor a key
            line.kind = IniLineKind::Other;
            line.name.clear();
            line.nameCut = false;
            break;
        case Part::SectionName:
            if (!line.nameCut) {
                line.name.resize(solid_);
            }
            break;
        case Part::ValueLead:
            // An empty value still gets a place, behind the blanks, where an edit can insert text.
            line.valueStart = textEnd;
            break;
        case Part::Value:
            line.value.resize(solid_);
            break;
        case Part::Rest:
            break;
    }
    line.textEnd = textEnd;
    line.end = end;
    line.textEndsInCr = lastByte_ == '\r';
    // The line belongs to the caller, so the pointer is dropped until next() sets it again.
    line_ = nullptr;
}

}  // namespace core
