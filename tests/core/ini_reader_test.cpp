// Reading the settings file a buffer at a time: every line reads as the rules over the whole
// text read it, wherever the buffer's edges fall, and only as much of it is held as asked for.
#include "ini_reader.h"

#include "fixture.h"

namespace {

using namespace std::string_literals;
using core::IniLineReader;
using core::IniReadLimits;
using core::ReadIniLine;

using IniReaderTest = core_test::OpenSettingsTest;

std::vector<ReadIniLine> ReadAll(std::FILE* fd, IniReadLimits limits, std::size_t bufferSize) {
    IniLineReader reader(fd, limits, bufferSize);
    std::vector<ReadIniLine> lines;
    ReadIniLine line;
    while (reader.next(line)) {
        lines.push_back(line);
    }
    EXPECT_FALSE(reader.failed());
    return lines;
}

// Compares what the reader made of each line with what the whole-text rules make of it.
::testing::AssertionResult ReadsAsTheWholeText(const std::string& content,
                                               const std::vector<ReadIniLine>& read,
                                               IniReadLimits limits) {
    const std::vector<core::IniLine> lines = core::SplitIniLines(content);
    if (read.size() != lines.size()) {
        return ::testing::AssertionFailure() << read.size() << " lines, not " << lines.size();
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const core::IniLine& whole = lines[i];
        const ReadIniLine& got = read[i];
        const core::ParsedIniLine parsed = core::ParseIniLine(whole);
        const auto start = static_cast<std::int64_t>(whole.text.data() - content.data());
        const auto textEnd = start + static_cast<std::int64_t>(whole.text.size());
        const auto fail = [&] { return ::testing::AssertionFailure() << "line " << i << ": "; };
        if (got.kind != parsed.kind) {
            return fail() << "kind " << static_cast<int>(got.kind);
        }
        if (got.start != start || got.textEnd != textEnd || core::TextOf(got.end) != whole.end ||
            got.next() != textEnd + static_cast<std::int64_t>(whole.end.size())) {
            return fail() << "placed at " << got.start << " to " << got.textEnd;
        }
        if (got.textEndsInCr != (!whole.text.empty() && whole.text.back() == '\r')) {
            return fail() << "carriage return at the end";
        }
        if (parsed.kind == core::IniLineKind::Other) {
            continue;
        }
        const bool longer = parsed.name.size() > limits.nameBytes;
        if (got.nameCut != longer || (!longer && got.name != parsed.name) ||
            (longer && !got.name.empty())) {
            return fail() << "name \"" << got.name << "\"" << (got.nameCut ? ", cut" : "");
        }
        if (parsed.kind != core::IniLineKind::Key) {
            continue;
        }
        if (got.value != core::CutIniValue(parsed.value, limits.valueCapacity)) {
            return fail() << "value \"" << got.value << "\"";
        }
        // The value as it stands in the line: after the '=' and its blanks, to the line end.
        const std::string_view afterEquals = whole.text.substr(whole.text.find('=') + 1);
        const std::size_t blanks =
            std::min(afterEquals.find_first_not_of(" \t"), afterEquals.size());
        if (got.valueStart != textEnd - static_cast<std::int64_t>(afterEquals.size() - blanks)) {
            return fail() << "value starts at " << got.valueStart;
        }
    }
    return ::testing::AssertionSuccess();
}

TEST_F(IniReaderTest, EveryLineReadsAsTheWholeTextWhereverTheBufferEnds) {
    const std::string contents[] = {
        "",
        "\n",
        "\r\n",
        "\r",
        "a",
        "\n\n\r\n\r\r\n",
        "[config]\r\nsavelist = 1 \r\nlastdir=/a b\t\r\n",
        "  [ config ]  \n\t smsbios \t=  /a b  \nk=a=b=c\n=empty name\n[]\n[=]\n[open\n",
        "x[y]=1\n  [sec\n\t\n   =  \nno equals sign\n[a]b=c\n",
        // Carriage returns: before line feeds, alone, doubled, at the end.
        "k=v\r\r\n\r\r\r\n\na\rb=c\r",
        "[config]\rsavelist=0\rbiosgames=1\r",
        "k=\r",
        "k=  \r",
        // Byte order marks: in front, cut short, alone, on a later line.
        "\xEF\xBB\xBF[config]\nk=v\n",
        "\xEF\xBB\xBFk=v",
        "\xEF\xBB\xBF",
        "\xEF\xBB",
        "\xEF\xBB=v\n",
        "[config]\n\xEF\xBB\xBF[romlist]\n",
        // Names longer than what is held, with blanks inside and behind them.
        "[romlistandmore]\n[ rom list ]\n[ romlist      ]\n",
        "savelist=1\nsavelistx=2\nsave list = 3\nsavelist         =4\nsave     list=5\n",
        "averyveryverylongname  = x\n\t  averyveryverylongname\n",
        // Values: cut at capacity, blanks inside and behind, zero bytes.
        "k=abcdefghij\nk=abcd    e\nk=ab  \nk=  a  b  \nk=   \n"s,
        "k=a\0b\nk=  \0x\nk=a  \0\ng\0g=1\n[c\0d]\n\0=\0\n"s,
        std::string(300, ' ') + "k" + std::string(300, '\t') + "=" + std::string(300, ' ') + "v" +
            std::string(300, ' ') + "w\n",
        "k=" + std::string(1000, 'v') + "\r\n[" + std::string(1000, 's') + "\r\n",
    };
    const IniReadLimits limits[] = {{8, 6}, {0, 0}, {1, 1}, {4096, 4096}};
    const std::size_t bufferSizes[] = {1, 4, 5, 6, 7, 8, 13, 64, IniLineReader::kBufferSize};
    for (const std::string& content : contents) {
        std::FILE* const fd = Open(content);
        for (const IniReadLimits& limit : limits) {
            for (const std::size_t bufferSize : bufferSizes) {
                EXPECT_TRUE(ReadsAsTheWholeText(content, ReadAll(fd, limit, bufferSize), limit))
                    << "\"" << content.substr(0, 80) << "\", names of " << limit.nameBytes
                    << ", values of " << limit.valueCapacity << ", buffer of " << bufferSize;
            }
        }
    }
}

TEST_F(IniReaderTest, NoFileReadsAsEmptyAndAFailedReadIsTold) {
    IniLineReader none(nullptr, {8, 8});
    ReadIniLine line;
    EXPECT_FALSE(none.next(line));
    EXPECT_FALSE(none.failed());

    // A folder opens as a stream on POSIX systems, but reading it fails.
    const core::fs::UniqueFile folder(std::fopen(dir().c_str(), "rb"));
    if (!folder) {
        GTEST_SKIP() << "a folder does not open as a file on this system";
    }
    IniLineReader reader(folder.get(), {8, 8});
    EXPECT_FALSE(reader.next(line));
    EXPECT_TRUE(reader.failed());
}

}  // namespace
