// Reading a manifest: its JSON checked value by value, its blocks in the order a build writes
// them, its file names kept inside the manifest's folder, and every file opened before a build.
#include "manifest_read.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <variant>

#include "base/path.h"
#include "core/crc32.h"
#include "core/format.h"
#include "core/fs/file_system.h"
#include "core/settings_file.h"
#include "exit_status.h"
#include "json_tree.h"
#include "listing.h"
#include "listing_json.h"
#include "manifest_names.h"
#include "manifest_write.h"
#include "run_build.h"
#include "verify_output.h"

namespace cli {
namespace {

// A manifest is a few hundred bytes a game; anything this large is something else.
constexpr std::size_t kMaxManifestSize = std::size_t{16} << 20;

using Type = JsonValue::Type;

// The blocks in the order a build writes them; a block may follow only one of an earlier stage,
// and only games repeat.
enum class Stage { Emulator, Splash, Bios1, Bios2, Game, EmptySlot };

// The same names as FlagNames in the listing writes, so that flags shown there can be given here.
// The message in flags() spells them out once more and has to change together with this table.
constexpr std::array<std::pair<std::string_view, std::uint16_t>, 5> kFlagNames = {{
    {"pal", core::FLAG_PAL},
    {"gamegear", core::FLAG_GAMEGEAR},
    {"sms2", core::FLAG_SMS2},
    {"speedhack", core::FLAG_SPEEDHACK},
    {"followmem", core::FLAG_FOLLOWMEM},
}};

// A file a block names: where it is, and where in the document it was named.
constexpr std::size_t kNoGame = static_cast<std::size_t>(-1);

struct NamedFile {
    std::string path;  // a game's is in Options::games only (FilePath)
    Stage stage = Stage::Game;
    // The CRC-32 of the bytes the file held when it was extracted (the block's file_crc32).
    std::optional<std::uint32_t> crc{};
    std::size_t game = kNoGame;  // a game's place in Options::games
    std::size_t block = 0;       // its block's place in $.blocks
    bool namedByBytes = false;   // by file_bytes rather than file
};

// A CRC-32 the manifest gives, left to be checked against the bytes a build copies: all a
// build needs of its file to tell a mismatch, the path being in the options.
struct CrcToCheck {
    std::uint32_t crc = 0;
    std::uint32_t block = 0;  // a manifest holds far fewer blocks than that counts
    std::uint32_t game = 0;   // for a game
    Stage stage = Stage::Game;
};

constexpr std::size_t kNoItem = static_cast<std::size_t>(-1);

// The place of a value of a block, as "$.blocks[2].flags[1]", made into text only for a message:
// a manifest of 10,000 good blocks needs none of it.
struct Place {
    std::size_t block = 0;
    std::string_view member{};   // none: the block itself
    std::size_t item = kNoItem;  // an item of member's array

    Place of(std::string_view name) const { return {block, name}; }
    Place at(std::size_t index) const { return {block, member, index}; }

    std::string text() const {
        std::string path = JsonItemPath("$.blocks", block);
        if (!member.empty()) {
            path = JsonMemberPath(path, member);
        }
        return item == kNoItem ? path : JsonItemPath(path, item);
    }
};

std::string TextOf(const std::string& where) {
    return where;
}
std::string TextOf(const Place& where) {
    return where.text();
}

// Where a block's file_crc32 is.
std::string CrcWhere(std::size_t block) {
    return Place{block, "file_crc32"}.text();
}

// Where the name of a file a block names is.
std::string NameWhere(const NamedFile& named) {
    return Place{named.block, named.namedByBytes ? "file_bytes" : "file"}.text();
}

// A value as a message quotes it: plain values by their content, arrays and objects only by their
// type, since their content could be of any length. Text from the document is escaped on the way,
// so a message stays one line.
std::string Shown(const JsonValue& value) {
    switch (value.type) {
        case Type::Null:
            return "null";
        case Type::Boolean:
            return value.boolean ? "true" : "false";
        case Type::Number:
            return Escape(value.text, "");
        case Type::String:
            return JsonString(value.text);
        default:
            return JsonTypeName(value.type);
    }
}

std::string StageName(Stage stage) {
    switch (stage) {
        case Stage::Emulator:
            return "the emulator image";
        case Stage::Splash:
            return "the splash";
        case Stage::Bios1:
            return "BIOS slot 1";
        case Stage::Bios2:
            return "BIOS slot 2";
        case Stage::Game:
            return "a game";
        case Stage::EmptySlot:
            return "the empty slot";
    }
    return "a block";
}

// Beyond these, a manifest's errors are counted, not told: a document of a million bad values
// is not worth a million lines.
constexpr int kToldErrors = 20;

class ManifestChecker {
  public:
    ManifestChecker(const core::BuildProfile& profile, const std::string& manifestPath,
                    Reporter& reporter)
        : profile_(profile),
          folder_(base::FolderOf(manifestPath)),
          shown_(Quoted(manifestPath)),
          reporter_(reporter) {}

    // Counts the untold errors too, so a caller can compare it before and after a step to see
    // whether that step failed.
    int errors() const { return errors_; }
    const std::vector<NamedFile>& files() const { return files_; }

    // The first errors are told one by one; of the rest, how many there are. While the blocks
    // stream past, their errors wait: the document's own are told first, and none is told of a
    // document that turns out to be no JSON.
    void fail(const std::string& where, const std::string& text) {
        if (waiting_) {
            if (waitingErrors_.size() < kToldErrors) {
                waitingErrors_.push_back(shown_ + ": " + where + ": " + text);
            }
            ++waitingCount_;
            return;
        }
        if (errors_ < kToldErrors) {
            reporter_.error(shown_ + ": " + where + ": " + text);
        }
        ++errors_;
    }
    void fail(const Place& where, const std::string& text) { fail(where.text(), text); }

    // Each block as the document streams past; its errors wait for read().
    void block(const JsonValue& block, std::size_t index, Options& options) {
        waiting_ = true;
        readBlock(block, index, options);
        ++blockCount_;
        waiting_ = false;
    }

    // Errors beyond the told ones, known only by their number.
    void countUntold(std::size_t count) { errors_ += static_cast<int>(count); }

    void tellUntold() const {
        // With 25 errors, 20 have been told and this line says "5 more errors". To be called once,
        // after the last fail().
        if (errors_ > kToldErrors) {
            reporter_.error(shown_ + ": " + std::to_string(errors_ - kToldErrors) + " more errors");
        }
    }

    // The document around its blocks, once they have streamed past; errors() says whether it
    // was a manifest to build.
    void read(const JsonValue& root) {
        if (root.type != Type::Object) {
            fail("$", "a manifest is an object, not " + std::string(JsonTypeName(root.type)));
            return;
        }
        members(root, "$", "a manifest",
                {"format", "profile", "compilation", "compilation_bytes", "blocks", "entries",
                 "length"});
        const JsonValue* format = root.find("format");
        if (format == nullptr) {
            fail("$",
                 "no \"format\": a manifest says \"format\": " + std::to_string(kManifestFormat));
        } else if (format->integer != kManifestFormat) {
            fail("$.format", Shown(*format) + " is not a format this program reads (" +
                                 std::to_string(kManifestFormat) + ")");
        }
        if (const JsonValue* profile = root.find("profile")) {
            checkProfile(*profile);
        }
        const JsonValue* blocks = root.find("blocks");
        if (blocks == nullptr) {
            fail("$", "no \"blocks\"");
        } else if (blocks->type != Type::Array) {
            fail("$.blocks", "is " + std::string(JsonTypeName(blocks->type)) + ", not an array");
        } else {
            for (const std::string& text : waitingErrors_) {
                if (errors_ < kToldErrors) {
                    reporter_.error(text);
                }
                ++errors_;
            }
            errors_ += static_cast<int>(waitingCount_ - waitingErrors_.size());
            if (blockCount_ == 0) {
                fail("$.blocks", "is empty: a compilation starts with the emulator image");
            }
        }
    }

  private:
    void checkProfile(const JsonValue& profile) {
        if (profile.type != Type::String) {
            fail("$.profile", "is " + std::string(JsonTypeName(profile.type)) + ", not a string");
            return;
        }
        if (profile.text == profile_.windowTitle) {
            return;
        }
        for (const core::Deliverable& other : core::kDeliverables) {
            if (profile.text == other.profile.windowTitle) {
                fail("$.profile", Shown(profile) + ": this is a manifest of " +
                                      std::string(other.commandProgram) + ", not of this program");
                return;
            }
        }
        fail("$.profile", Shown(profile) + " is no profile of these programs");
    }

    // Every member of object is one of allowed.
    template <typename Where>
    void members(const JsonValue& object, const Where& where, std::string_view what,
                 std::initializer_list<std::string_view> allowed) {
        for (const JsonValue& member : object.items) {
            const std::string& key = member.key;
            if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
                std::string list;
                for (const std::string_view name : allowed) {
                    list += (list.empty() ? "" : ", ") + std::string(name);
                }
                fail(JsonMemberPath(TextOf(where), key),
                     "unknown member of " + std::string(what) + " (it takes " + list + ")");
            }
        }
    }

    std::optional<std::int64_t> integer(const JsonValue& value, const Place& where,
                                        std::int64_t low, std::int64_t high) {
        if (value.type != Type::Number) {
            fail(where, Shown(value) + " is " + JsonTypeName(value.type) + ", not a whole number");
            return std::nullopt;
        }
        const bool whole = value.text.find_first_of(".eE") == std::string::npos;
        if (!whole) {
            fail(where, Shown(value) + " is not a whole number");
            return std::nullopt;
        }
        if (!value.integer || *value.integer < low || *value.integer > high) {
            fail(where, Shown(value) + " is out of range (" + std::to_string(low) + " to " +
                            std::to_string(high) + ")");
            return std::nullopt;
        }
        return value.integer;
    }

    // The bytes of key: from key_bytes, an array of byte values, when it is there (key is then
    // only their text, for people), else from the string key. Nothing when neither is there or
    // one is wrong; a NUL is never part of them.
    std::optional<std::string> bytes(const JsonValue& object, const Place& block,
                                     std::string_view key, std::string_view bytesKey,
                                     std::size_t maxLength) {
        const JsonValue* text = object.find(key);
        const JsonValue* raw = object.find(bytesKey);
        if (text != nullptr && text->type != Type::String) {
            fail(block.of(key),
                 Shown(*text) + " is " + JsonTypeName(text->type) + ", not a string");
            return std::nullopt;
        }
        std::string result;
        Place resultWhere;
        if (raw != nullptr) {
            resultWhere = block.of(bytesKey);
            if (raw->type != Type::Array) {
                fail(resultWhere, "is " + std::string(JsonTypeName(raw->type)) +
                                      ", not an array of byte values");
                return std::nullopt;
            }
            bool good = true;
            for (std::size_t i = 0; i < raw->items.size(); ++i) {
                const auto byte = integer(raw->items[i], resultWhere.at(i), 1, 255);
                good = good && byte.has_value();
                result += static_cast<char>(byte.value_or(0));
            }
            if (!good) {
                return std::nullopt;
            }
        } else if (text != nullptr) {
            resultWhere = block.of(key);
            result = text->text;
            if (result.find('\0') != std::string::npos) {
                fail(resultWhere, Shown(*text) + " holds a NUL (\\u0000), which ends it");
                return std::nullopt;
            }
        } else {
            return std::nullopt;
        }
        if (result.size() > maxLength) {
            fail(resultWhere, (raw != nullptr ? "holds " : Shown(*text) + " is ") +
                                  std::to_string(result.size()) + " bytes: at most " +
                                  std::to_string(maxLength) + " fit");
            return std::nullopt;
        }
        return result;
    }

    void file(const JsonValue& block, const Place& where, Stage stage) {
        const JsonValue* text = block.find("file");
        if (text == nullptr && block.find("file_bytes") == nullptr) {
            fail(where, "no \"file\": " + StageName(stage) + " is built from a file");
            return;
        }
        const auto name = bytes(block, where, "file", "file_bytes", core::kPathCapacity);
        if (!name) {
            return;
        }
        NamedFile named{{}, stage};
        named.block = where.block;
        named.namedByBytes = block.find("file_bytes") != nullptr;
        if (const std::string refused = RefusedManifestName(*name); !refused.empty()) {
            fail(NameWhere(named), JsonString(*name) + " " + refused);
            return;
        }
        named.path = ManifestFilePath(folder_, *name);
        if (const JsonValue* crc = block.find("file_crc32")) {
            named.crc = crc32(*crc, where.of("file_crc32"));
            if (!named.crc) {
                return;
            }
        }
        files_.push_back(std::move(named));
    }

    // Eight hexadecimal digits, as --extract writes them.
    std::optional<std::uint32_t> crc32(const JsonValue& value, const Place& where) {
        const bool hex =
            value.type == Type::String && value.text.size() == 8 &&
            value.text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
        if (!hex) {
            fail(where, Shown(value) + " is not a CRC-32 (eight hexadecimal digits)");
            return std::nullopt;
        }
        return static_cast<std::uint32_t>(std::stoul(value.text, nullptr, 16));
    }

    std::optional<std::uint16_t> flags(const JsonValue& value, const Place& where) {
        if (value.type != Type::Array) {
            fail(where,
                 "is " + std::string(JsonTypeName(value.type)) + ", not an array of flag names");
            return std::nullopt;
        }
        std::uint16_t result = 0;
        bool good = true;
        for (std::size_t i = 0; i < value.items.size(); ++i) {
            const JsonValue& item = value.items[i];
            const auto named =
                std::find_if(kFlagNames.begin(), kFlagNames.end(),
                             [&](const auto& flag) { return flag.first == item.text; });
            unsigned bits = 0;
            const bool hex =
                item.text.size() > 2 && item.text.size() <= 6 && item.text.starts_with("0x") &&
                std::sscanf(item.text.c_str() + 2, "%x", &bits) == 1 &&
                item.text.find_first_not_of("0123456789abcdefABCDEF", 2) == std::string::npos;
            if (item.type != Type::String || (named == kFlagNames.end() && !hex)) {
                fail(where.at(i), Shown(item) +
                                      " is no flag (pal, gamegear, sms2, speedhack, followmem, or "
                                      "other bits as a number such as \"0x0040\")");
                good = false;
                continue;
            }
            result |= named != kFlagNames.end() ? named->second : static_cast<std::uint16_t>(bits);
        }
        return good ? std::optional(result) : std::nullopt;
    }

    void game(const JsonValue& block, const Place& where, GameOptions& options) {
        if (block.find("title") != nullptr || block.find("title_bytes") != nullptr) {
            options.title = bytes(block, where, "title", "title_bytes", core::kTitleCapacity);
        }
        if (const JsonValue* value = block.find("flags")) {
            options.flags = flags(*value, where.of("flags"));
        }
        if (const JsonValue* value = block.find("follow_value")) {
            const auto follow = integer(*value, where.of("follow_value"), INT32_MIN, INT32_MAX);
            if (follow) {
                options.followValue = static_cast<std::int32_t>(*follow);
            }
        }
    }

    std::optional<Stage> stageOf(const JsonValue& block, const Place& where) {
        const JsonValue* kind = block.find("kind");
        if (kind == nullptr) {
            fail(where, "no \"kind\"");
            return std::nullopt;
        }
        const Place at = where.of("kind");
        if (kind->type != Type::String) {
            fail(at, Shown(*kind) + " is " + JsonTypeName(kind->type) + ", not a string");
            return std::nullopt;
        }
        if (kind->text == "emulator_image" || kind->text == "leading_block") {
            return Stage::Emulator;
        }
        if (kind->text == "splash") {
            return Stage::Splash;
        }
        if (kind->text == "game") {
            return Stage::Game;
        }
        if (kind->text == "empty_slot") {
            return Stage::EmptySlot;
        }
        if (kind->text == "bios") {
            const JsonValue* slot = block.find("slot");
            if (slot == nullptr) {
                fail(where, "no \"slot\": a BIOS image goes in slot 1 or 2");
                return std::nullopt;
            }
            const auto number = integer(*slot, where.of("slot"), 1, 2);
            if (!number) {
                return std::nullopt;
            }
            return *number == 1 ? Stage::Bios1 : Stage::Bios2;
        }
        fail(at, Shown(*kind) +
                     " is no kind of block (emulator_image, leading_block, splash, bios, game, "
                     "empty_slot)");
        return std::nullopt;
    }

    void readBlock(const JsonValue& block, std::size_t i, Options& options) {
        const Place where{i};
        if (block.type != Type::Object) {
            fail(where, "a block is an object, not " + std::string(JsonTypeName(block.type)));
            return;
        }
        const auto stage = stageOf(block, where);
        if (!stage) {
            return;
        }
        const Place kindAt = where.of("kind");
        if (!last && *stage != Stage::Emulator) {
            fail(kindAt,
                 "the first block is the emulator image (\"emulator_image\" or "
                 "\"leading_block\"), not " +
                     StageName(*stage));
        } else if (last && (*stage < *last || (*stage == *last && *stage != Stage::Game))) {
            fail(kindAt, StageName(*stage) + " cannot follow " + StageName(*last) +
                             ": a compilation holds the emulator image, the splash, BIOS "
                             "slot 1, BIOS slot 2, the games and the empty slot, in that "
                             "order");
        } else if (*stage == Stage::EmptySlot && !biosSeen) {
            fail(kindAt, "the empty slot is built only behind a BIOS image");
        }
        last = *stage;
        biosSeen = biosSeen || *stage == Stage::Bios1 || *stage == Stage::Bios2;

        switch (*stage) {
            case Stage::Emulator:
                members(block, where, "the emulator image",
                        {"kind", "file", "file_bytes", "offset", "length", "crc32", "file_crc32"});
                break;
            case Stage::Splash:
                members(block, where, "the splash",
                        {"kind", "file", "file_bytes", "offset", "length", "crc32", "file_crc32"});
                break;
            case Stage::Bios1:
            case Stage::Bios2:
                members(block, where, "a BIOS block",
                        {"kind", "file", "file_bytes", "slot", "offset", "length", "image_length",
                         "crc32", "file_crc32"});
                break;
            case Stage::Game:
                members(
                    block, where, "a game",
                    {"kind", "file", "file_bytes", "title", "title_bytes", "flags", "follow_value",
                     "offset", "length", "image_length", "bios_marker", "crc32", "file_crc32"});
                break;
            case Stage::EmptySlot:
                members(block, where, "the empty slot",
                        {"kind", "offset", "length", "image_length", "crc32"});
                options.biosGames = true;
                return;
        }
        const std::size_t named = files_.size();
        file(block, where, *stage);
        if (*stage == Stage::Game) {
            GameOptions game;
            this->game(block, where, game);
            if (files_.size() > named) {
                files_.back().game = options.games.size();
            }
            options.games.push_back(
                {files_.size() > named ? std::move(files_.back().path) : std::string(), game});
        }
    }

    const core::BuildProfile& profile_;
    std::string folder_;
    std::string shown_;
    Reporter& reporter_;
    int errors_ = 0;
    std::vector<NamedFile> files_;
    // The blocks' stream: what the order of blocks needs of those before, and their errors.
    std::optional<Stage> last;
    bool biosSeen = false;
    std::size_t blockCount_ = 0;
    bool waiting_ = false;
    std::vector<std::string> waitingErrors_;
    std::size_t waitingCount_ = 0;
};

// The CRC-32 of the first length bytes of a file; nothing, with the reason, when they cannot
// all be read.
std::optional<std::uint32_t> CrcOfFile(const core::fs::InputFile& file, std::int64_t length,
                                       std::error_code& reason) {
    constexpr std::size_t kChunk = std::size_t{1} << 20;
    std::vector<std::uint8_t> buffer(
        static_cast<std::size_t>(std::clamp<std::int64_t>(length, 1, kChunk)));
    std::uint32_t crc = 0;
    for (std::int64_t done = 0; done < length;) {
        const auto wanted = static_cast<std::size_t>(
            std::min<std::int64_t>(length - done, static_cast<std::int64_t>(buffer.size())));
        const std::int64_t got = file.readAt(buffer.data(), wanted, done, reason);
        if (got <= 0) {
            if (got == 0) {
                reason = std::make_error_code(std::errc::io_error);
            }
            return std::nullopt;
        }
        crc = core::Crc32({buffer.data(), static_cast<std::size_t>(got)}, crc);
        done += got;
    }
    return crc;
}

// The path of a file a block names.
const std::string& FilePath(const NamedFile& named, const Options& options) {
    return named.game != kNoGame ? options.games[named.game].path : named.path;
}

// Opens a file a block names and checks that the block can hold it: the file, or what is wrong
// with it.
std::variant<core::fs::InputFile, std::string> OpenChecked(const NamedFile& named,
                                                           const std::string& path) {
    std::error_code reason;
    auto file = core::fs::InputFile::openFile(path, reason);
    const std::int64_t length = file ? file->length() : -1;
    if (length < 0) {
        return "can't open " + Quoted(path) + Because(reason);
    }
    if (named.stage == Stage::Splash && core::PaddedLength(length) != core::kSplashSize) {
        return Quoted(path) + " is " + std::to_string(length) +
               " bytes long, not a splash screen of " + std::to_string(core::kSplashSize);
    }
    if (named.stage != Stage::Emulator && named.stage != Stage::Splash &&
        !core::FitsEntry(length)) {
        return "can't open " + Quoted(path) +
               Because(std::make_error_code(std::errc::file_too_large));
    }
    return std::move(*file);
}

// The text told of a file whose bytes are not those of its CRC-32.
std::string CrcMismatch(const std::string& path, std::uint32_t crc, std::uint32_t expected) {
    return Quoted(path) + " is not the file that was extracted: its CRC-32 is " + CrcText(crc) +
           ", not " + CrcText(expected) + " (remove file_crc32 to build from another file)";
}

// The CRC-32 of a file, read now, or what kept it from being read.
std::variant<std::uint32_t, std::string> CrcRead(const core::fs::InputFile& file,
                                                 const std::string& path) {
    std::error_code reason;
    const auto crc = CrcOfFile(file, file.length(), reason);
    if (!crc) {
        return "can't read " + Quoted(path) + Because(reason);
    }
    return *crc;
}

// Every file opens, has a length its block can hold and, where the manifest gives its CRC-32,
// holds the bytes that were extracted, before anything is built. The length is checked first,
// so that a file no block can hold is not read whole only to be refused. Each game's file stays
// open for the build, while descriptors allow, so that the bytes checked are the bytes built.
//
// With later, the CRC-32s are left to the build, which takes them as it copies the bytes, and go
// to later; each file is then read once. That holds only when every file is usable: otherwise
// they are read here after all, so that each problem is told in the order of the blocks, as
// when they are read here.
bool CheckFiles(const std::vector<NamedFile>& files, ManifestChecker& checker, Options& options,
                std::vector<CrcToCheck>* later) {
    const std::size_t toHold = core::fs::InputsToHold();
    const auto hold = [&](const NamedFile& named, core::fs::InputFile& file, std::size_t& held) {
        if (named.game != kNoGame && held < toHold) {
            options.games[named.game].file =
                std::make_shared<const core::fs::InputFile>(std::move(file));
            ++held;
        }
    };
    if (later != nullptr) {
        std::size_t held = 0;
        bool usable = true;
        for (const NamedFile& named : files) {
            auto opened = OpenChecked(named, FilePath(named, options));
            if (auto* file = std::get_if<core::fs::InputFile>(&opened)) {
                hold(named, *file, held);
            } else {
                usable = false;
                break;
            }
        }
        if (usable) {
            later->reserve(static_cast<std::size_t>(std::count_if(
                files.begin(), files.end(), [](const NamedFile& named) { return named.crc; })));
            for (const NamedFile& named : files) {
                if (named.crc) {
                    later->push_back({*named.crc, static_cast<std::uint32_t>(named.block),
                                      static_cast<std::uint32_t>(named.game), named.stage});
                }
            }
            return true;
        }
        for (GameArgument& game : options.games) {
            game.file.reset();
        }
    }
    const int before = checker.errors();
    std::size_t held = 0;
    for (const NamedFile& named : files) {
        const std::string& path = FilePath(named, options);
        auto opened = OpenChecked(named, path);
        auto* file = std::get_if<core::fs::InputFile>(&opened);
        if (file == nullptr) {
            checker.fail(NameWhere(named), std::get<std::string>(opened));
            continue;
        }
        if (named.crc) {
            const auto crc = CrcRead(*file, path);
            if (const auto* problem = std::get_if<std::string>(&crc)) {
                checker.fail(CrcWhere(named.block), *problem);
                continue;
            }
            if (std::get<std::uint32_t>(crc) != *named.crc) {
                checker.fail(CrcWhere(named.block),
                             CrcMismatch(path, std::get<std::uint32_t>(crc), *named.crc));
                continue;
            }
        }
        hold(named, *file, held);
    }
    return checker.errors() == before;
}

// The path of the file a CRC to check is of, as the options name it.
const std::string& PathOf(const CrcToCheck& check, const Options& options) {
    switch (check.stage) {
        case Stage::Emulator:
            return *options.emulator;
        case Stage::Splash:
            return *options.splash;
        case Stage::Bios1:
            return *options.bios1;
        case Stage::Bios2:
            return *options.bios2;
        default:
            return options.games[check.game].path;
    }
}

// The problems of the CRCs left to the build, in the order of the blocks, each with its place:
// from the CRCs the build took of its copies where it copied the file (a file copied into
// several parts of a split must match in each), else read now.
// Only the first of them are written out, as the manifest's own errors are; the rest are
// counted, so that a manifest of a million wrong CRCs costs no million texts.
struct CrcProblemList {
    std::vector<std::pair<std::string, std::string>> told;
    std::size_t untold = 0;

    bool empty() const { return told.empty(); }
    template <typename Text>
    void add(std::size_t block, const Text& text) {
        if (told.size() < static_cast<std::size_t>(kToldErrors)) {
            told.emplace_back(CrcWhere(block), text());
        } else {
            ++untold;
        }
    }
};

CrcProblemList CrcProblems(const std::vector<CrcToCheck>& checks, const Options& options,
                           std::span<const PlannedBuild> builds,
                           std::span<const core::BuildResult> results) {
    std::vector<std::optional<std::uint32_t>> gameCrcs(options.games.size());
    for (std::size_t b = 0; b < builds.size(); ++b) {
        for (const core::WrittenGame& game : results[b].games) {
            gameCrcs[builds[b].listIndexes[game.listIndex]] = game.fileCrc;
        }
    }
    CrcProblemList problems;
    for (const CrcToCheck& check : checks) {
        const std::string& path = PathOf(check, options);
        std::vector<std::uint32_t> copied;
        for (const core::BuildResult& result : results) {
            const core::CopiedCrcs& crcs = result.fileCrcs;
            const std::optional<std::uint32_t> crc = check.stage == Stage::Emulator ? crcs.emulator
                                                     : check.stage == Stage::Splash ? crcs.splash
                                                     : check.stage == Stage::Bios1  ? crcs.bios1
                                                     : check.stage == Stage::Bios2  ? crcs.bios2
                                                                                    : std::nullopt;
            if (crc) {
                copied.push_back(*crc);
            }
        }
        if (check.stage == Stage::Game && gameCrcs[check.game]) {
            copied.push_back(*gameCrcs[check.game]);
        }
        if (copied.empty()) {
            // Not copied (the build stopped before it): read now, through the file the build
            // would have copied where it is held.
            const auto& heldFile =
                check.stage == Stage::Game ? options.games[check.game].file : nullptr;
            std::variant<std::uint32_t, std::string> crc;
            if (heldFile) {
                crc = CrcRead(*heldFile, path);
            } else {
                std::error_code reason;
                const auto file = core::fs::InputFile::openFile(path, reason);
                crc = file ? CrcRead(*file, path) : "can't read " + Quoted(path) + Because(reason);
            }
            if (const auto* problem = std::get_if<std::string>(&crc)) {
                problems.add(check.block, [&] { return *problem; });
                continue;
            }
            copied.push_back(std::get<std::uint32_t>(crc));
        }
        for (const std::uint32_t crc : copied) {
            if (crc != check.crc) {
                problems.add(check.block, [&] { return CrcMismatch(path, crc, check.crc); });
                break;
            }
        }
    }
    return problems;
}

// Reads the manifest into options; with later, the files' CRC-32s are left to the build (see
// CheckFiles).
int ReadManifestInto(const core::BuildProfile& profile, Options& options, Reporter& reporter,
                     std::vector<CrcToCheck>* later);

}  // namespace

int ReadManifest(const core::BuildProfile& profile, Options& options, Reporter& reporter) {
    return ReadManifestInto(profile, options, reporter, nullptr);
}

namespace {

int ReadManifestInto(const core::BuildProfile& profile, Options& options, Reporter& reporter,
                     std::vector<CrcToCheck>* later) {
    const std::string& path = *options.manifest;
    std::error_code reason;
    const core::fs::UniqueFile file = core::fs::OpenForReading(path, reason);
    if (!file) {
        reporter.error("can't open " + Quoted(path) + Because(reason));
        return kExitFailure;
    }
    const std::int64_t length = core::fs::LengthOf(file.get());
    if (length < 0 || static_cast<std::uint64_t>(length) > kMaxManifestSize) {
        reporter.error(Quoted(path) + (length < 0 ? ": can't read it"
                                                  : " is larger than 16 MiB: "
                                                    "not a manifest"));
        return kExitFailure;
    }
    // The blocks are checked and taken as they stream past: only what a build needs of each is
    // kept, not the document.
    ManifestChecker checker(profile, path, reporter);
    bool readFailed = false;
    auto parsed = StreamJson(
        file.get(), "blocks",
        [&](const JsonValue& block, std::size_t index) { checker.block(block, index, options); },
        readFailed);
    if (readFailed) {
        reporter.error("can't read " + Quoted(path));
        return kExitFailure;
    }
    if (const auto* error = std::get_if<JsonSyntaxError>(&parsed)) {
        const std::string where = !error->path.empty()
                                      ? error->path
                                      : "line " + std::to_string(error->line) + ", column " +
                                            std::to_string(error->column);
        reporter.error(Quoted(path) + ": " + where + ": " + Escape(error->message, ""));
        return kExitUsage;
    }
    checker.read(std::get<JsonValue>(parsed));
    if (checker.errors() > 0) {
        checker.tellUntold();
        return kExitUsage;
    }
    const std::vector<NamedFile>& files = checker.files();
    if (!CheckFiles(files, checker, options, later)) {
        checker.tellUntold();
        return kExitFailure;
    }
    for (const NamedFile& named : files) {
        switch (named.stage) {
            case Stage::Emulator:
                options.emulator = named.path;
                break;
            case Stage::Splash:
                options.splash = named.path;
                break;
            case Stage::Bios1:
                options.bios1 = named.path;
                break;
            case Stage::Bios2:
                options.bios2 = named.path;
                break;
            default:
                break;  // the games are in options.games already
        }
    }
    // They came one by one, and the build holds them for as long as it runs.
    options.games.shrink_to_fit();
    return kExitSuccess;
}

}  // namespace

int RunManifestBuild(const core::BuildProfile& profile, const Options& options, std::ostream& out,
                     Reporter& reporter) {
    Options build = options;
    std::vector<CrcToCheck> later;
    if (const int status = ReadManifestInto(profile, build, reporter, &later);
        status != kExitSuccess) {
        return status;
    }
    if (later.empty()) {
        return RunBuild(profile, build, out, reporter);
    }
    // The CRC-32s are taken as the build copies each file, and checked once the compilation is
    // complete and before it is put in place. A mismatch is told as a problem of the manifest,
    // as if the files had been read before the build: the build's own messages until then are
    // held back, and forgotten if there is one, since a build of the wrong files says nothing
    // worth telling. Where the build stops before it is complete, the files are read instead.
    ManifestChecker checker(profile, *build.manifest, reporter);
    const auto tell = [&](const CrcProblemList& problems) {
        reporter.setFlow(Reporter::Flow::Through);
        for (const auto& [where, text] : problems.told) {
            checker.fail(where, text);
        }
        checker.countUntold(problems.untold);
        checker.tellUntold();
    };
    bool checked = false;
    const CompleteCheck check = [&](std::span<const PlannedBuild> builds,
                                    std::span<const core::BuildResult> results) {
        checked = true;
        const auto problems = CrcProblems(later, build, builds, results);
        if (problems.empty()) {
            reporter.setFlow(Reporter::Flow::Through);
            return true;
        }
        reporter.forgetHeld();
        tell(problems);
        reporter.setFlow(Reporter::Flow::Silent);
        return false;
    };
    reporter.setFlow(Reporter::Flow::HoldBack);
    const int status = RunBuild(profile, build, out, reporter, {}, check);
    if (!checked) {
        const auto problems = CrcProblems(later, build, {}, {});
        if (!problems.empty()) {
            reporter.forgetHeld();
            tell(problems);
            return kExitFailure;
        }
    }
    reporter.setFlow(Reporter::Flow::Through);
    return status;
}

}  // namespace cli
