// Parsing the command line: long options with "=value" or a separate value, "-o", and "--".
#include "options.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "base/utf8.h"
#include "core/format.h"
#include "listing.h"
#include "messages.h"
#include "split_plan.h"

namespace cli {
namespace {

// Turns the argument list into options, or into an error message at the first argument that does
// not fit. ParseOptions walks the arguments once: ReadOption finds the option's table row and
// value, and ApplyOption checks and stores the value. Per-game options gather in a pending
// GameOptions, which the next GAME takes with it. CheckCommand judges the combination only after
// the last argument, because --list and --extract are recognised wherever they stand. Help and
// version requests return at once, so arguments after them are not read.
enum class OptionId {
    Output,
    Each,
    List,
    Extract,
    Emulator,
    Json,
    Force,
    Split,
    Verify,
    Splash,
    Bios1,
    Bios2,
    BiosGames,
    Settings,
    Manifest,
    Title,
    TitleEscaped,
    Pal,
    Machine,
    FollowMem,
    FollowValue,
    Help,
    Version,
};

struct OptionSpec {
    std::string_view longName;
    char shortName;  // 0: none
    OptionId id;
    bool takesValue;
};

// A new option needs a row here and a case in ApplyOption. It also needs a look at the conditions
// for seen.build and seen.besideManifest in ParseOptions: they list exceptions, so a new id counts
// as a build option that --manifest refuses until it is named there.
constexpr OptionSpec kOptions[] = {
    {"output", 'o', OptionId::Output, true},
    {"each", 0, OptionId::Each, true},
    // A mode, not an option with a value: its FILE is the one argument that is no option's
    // value, wherever it stands ("--list=FILE" names it too).
    {"list", 0, OptionId::List, false},
    {"extract", 0, OptionId::Extract, true},
    {"emulator", 0, OptionId::Emulator, true},
    {"json", 0, OptionId::Json, false},
    {"force", 0, OptionId::Force, false},
    {"split", 0, OptionId::Split, true},
    {"verify", 0, OptionId::Verify, false},
    {"splash", 0, OptionId::Splash, true},
    {"bios1", 0, OptionId::Bios1, true},
    {"bios2", 0, OptionId::Bios2, true},
    {"bios-games", 0, OptionId::BiosGames, false},
    {"settings", 0, OptionId::Settings, true},
    {"manifest", 0, OptionId::Manifest, true},
    {"title", 0, OptionId::Title, true},
    {"title-escaped", 0, OptionId::TitleEscaped, true},
    {"pal", 0, OptionId::Pal, false},
    {"machine", 0, OptionId::Machine, true},
    {"follow-mem", 0, OptionId::FollowMem, false},
    {"follow-value", 0, OptionId::FollowValue, true},
    {"help", 'h', OptionId::Help, false},
    {"version", 0, OptionId::Version, false},
};

// The largest number the window's follow value box takes.
constexpr std::int32_t kMaxFollowValue = 9999;

// An option that ApplyOption stores in pending has to be listed here. Otherwise its second use
// would be refused even for another GAME, and one with no GAME after it would go unnoticed.
bool IsPerGame(OptionId id) {
    switch (id) {
        case OptionId::Title:
        case OptionId::TitleEscaped:
        case OptionId::Pal:
        case OptionId::Machine:
        case OptionId::FollowMem:
        case OptionId::FollowValue:
            return true;
        default:
            return false;
    }
}

// Names match whole and in their exact case; an abbreviation such as "--out" is not found. The
// result points into the constant table, or is null for an unknown name.
const OptionSpec* FindLong(std::string_view name) {
    const auto it = std::find_if(std::begin(kOptions), std::end(kOptions),
                                 [&](const OptionSpec& spec) { return spec.longName == name; });
    return it == std::end(kOptions) ? nullptr : &*it;
}

// Rows without a short name hold 0, so a letter does not match them.
const OptionSpec* FindShort(char name) {
    const auto it = std::find_if(std::begin(kOptions), std::end(kOptions),
                                 [&](const OptionSpec& spec) { return spec.shortName == name; });
    return it == std::end(kOptions) ? nullptr : &*it;
}

std::optional<Machine> ParseMachine(std::string_view text) {
    if (text == "sms") {
        return Machine::Sms;
    }
    if (text == "sms2") {
        return Machine::Sms2;
    }
    if (text == "gamegear") {
        return Machine::GameGear;
    }
    return std::nullopt;
}

std::optional<std::int32_t> ParseFollowValue(std::string_view text) {
    // The digit test comes first because from_chars would accept a minus sign. Leading zeros pass,
    // so "0042" gives 42.
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number too long for 64 bits sets error, and a smaller one above the limit fails the last
    // test, so the cast below receives 0 to 9999.
    if (error != std::errc() || end != text.data() + text.size() || value > kMaxFollowValue) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace

bool IsStorableTitle(std::string_view title) {
    // The capacity counts bytes, not characters, so a title with accented letters reaches it
    // sooner.
    if (title.size() > core::kTitleCapacity) {
        return false;
    }
    return base::IsValidUtf8(title);
}

namespace {

// One option as written: what it is, its value if any, and how to name it in a message.
struct ReadOptionResult {
    const OptionSpec* spec = nullptr;
    // A view into the caller's arguments. It is empty of any value when none was written, which is
    // not the same as the zero-length value of "--splash=".
    std::optional<std::string_view> value;
    std::string shown;
    std::string error;
};

// Reads the option at args[i], taking the next argument as its value where it needs one.
ReadOptionResult ReadOption(std::span<const std::string_view> args, std::size_t& i) {
    const std::string_view arg = args[i];
    ReadOptionResult read;
    if (arg.starts_with("--")) {
        const std::string_view body = arg.substr(2);
        // Only the first '=' separates, so "--title=a=b" has the name "title" and the value "a=b".
        // Without one, substr takes the whole body as the name.
        const std::size_t equals = body.find('=');
        const std::string_view name = body.substr(0, equals);
        if (equals != std::string_view::npos) {
            read.value = body.substr(equals + 1);
        }
        read.spec = FindLong(name);
        read.shown = "--" + std::string(name);
    } else {
        // ParseOptions passes on only arguments of two or more characters, so arg[1] exists.
        read.spec = FindShort(arg[1]);
        read.shown = std::string(arg.substr(0, 2));
        if (arg.size() > 2) {
            // Everything after the letter is the value, an '=' included: "-o=x" gives "=x".
            read.value = arg.substr(2);  // -oOUT
        }
    }
    if (read.spec == nullptr) {
        read.error = "unknown option " + read.shown;
    } else if (read.spec->takesValue && !read.value) {
        if (i + 1 >= args.size()) {
            read.error = "option " + read.shown + " needs a value";
        } else {
            // Moves the caller's index as well, so its loop does not read the value as an argument
            // again. The value is taken whatever it looks like: "-o --json" names the output
            // "--json".
            read.value = args[++i];
        }
    } else if (!read.spec->takesValue && read.value && read.spec->id != OptionId::List) {
        // --list is exempt because "--list=FILE" is allowed although its row takes no value.
        read.error = "option " + read.shown + " takes no value";
    }
    return read;
}

// Puts one option into the options, or into the options of the GAME that follows; the error
// message when its value does not fit.
std::optional<std::string> ApplyOption(OptionId id, const std::string& shown,
                                       const std::string& text, Options& options,
                                       GameOptions& pending) {
    switch (id) {
        case OptionId::Help:
            options.command = Command::Help;
            break;
        case OptionId::Version:
            options.command = Command::Version;
            break;
        case OptionId::Output:
            // Reached with empty text by "--output=" or by an empty argument after -o; a missing
            // argument was already refused in ReadOption.
            if (text.empty()) {
                return "option " + shown + " needs a file name";
            }
            options.output = text;
            break;
        case OptionId::Each:
            if (text.empty()) {
                return "option --each needs a folder";
            }
            options.eachFolder = text;
            break;
        case OptionId::List:
            break;  // its FILE is taken from the arguments once all are read
        case OptionId::Extract:
            if (text.empty()) {
                return "option --extract needs a folder";
            }
            options.extractFolder = text;
            break;
        case OptionId::Emulator:
            if (text.empty()) {
                return "option --emulator needs a file name";
            }
            options.emulator = text;
            break;
        case OptionId::Json:
            options.json = true;
            break;
        case OptionId::Force:
            options.force = true;
            break;
        case OptionId::Split:
            options.splitSize = ParseSplitSize(text);
            if (!options.splitSize) {
                return "--split \"" + text + "\": use 4M, 8M, 16M or 32M (m and MiB alike)";
            }
            break;
        case OptionId::Verify:
            options.verify = true;
            break;
        case OptionId::Splash:
            // Empty text is no error for the splash and the two BIOS options, unlike for the file
            // names above; it is stored as given.
            options.splash = text;
            break;
        case OptionId::Bios1:
            options.bios1 = text;
            break;
        case OptionId::Bios2:
            options.bios2 = text;
            break;
        case OptionId::BiosGames:
            options.biosGames = true;
            break;
        case OptionId::Settings:
            if (text.empty()) {
                return "option --settings needs a file name";
            }
            options.settings = text;
            break;
        case OptionId::Manifest:
            if (text.empty()) {
                return "option --manifest needs a file name";
            }
            options.manifest = text;
            break;
        case OptionId::Title:
            if (!IsStorableTitle(text)) {
                return "--title \"" + text + "\": a title holds at most " +
                       std::to_string(core::kTitleCapacity) + " bytes of whole UTF-8 characters";
            }
            pending.title = text;
            break;
        case OptionId::TitleEscaped: {
            auto title = UnescapeTitle(text);
            if (!title) {
                return "--title-escaped \"" + text +
                       "\": a backslash starts \\\\, \\\" or \\xHH, and \\x00 ends no title";
            }
            // The length is measured after unescaping, so "\x41" counts as one byte rather than
            // four. Unlike --title, this option has no UTF-8 check, so it can give a title whose
            // bytes are not valid UTF-8.
            if (title->size() > core::kTitleCapacity) {
                return "--title-escaped \"" + text + "\": a title holds at most " +
                       std::to_string(core::kTitleCapacity) + " bytes";
            }
            pending.title = std::move(*title);
            break;
        }
        case OptionId::Pal:
            pending.pal = true;
            break;
        case OptionId::Machine:
            // The parsed result is stored before it is tested; a failed parse leaves no machine
            // and ends the whole parse with the message.
            pending.machine = ParseMachine(text);
            if (!pending.machine) {
                return "--machine \"" + text + "\": use sms, sms2 or gamegear";
            }
            break;
        case OptionId::FollowMem:
            pending.followMem = true;
            break;
        case OptionId::FollowValue:
            pending.followValue = ParseFollowValue(text);
            if (!pending.followValue) {
                return "--follow-value \"" + text + "\": use a whole number from 0 to " +
                       std::to_string(kMaxFollowValue);
            }
            break;
    }
    return std::nullopt;
}

// Which options a command line used, beyond the GAMEs.
struct Seen {
    bool list = false;
    bool extract = false;
    bool json = false;
    bool force = false;
    bool verify = false;
    bool build = false;  // any option that only a build takes
    bool manifest = false;
    bool besideManifest = false;  // any option a build from a manifest does not take
};

// What the options read together ask for: a listing, an extraction, or a build that says
// where to write and what; the error message when they do not go together.
std::optional<std::string> CheckCommand(Options& options, const Seen& seen,
                                        const std::string& lastPerGame) {
    if (seen.list && seen.extract) {
        return "--list and --extract cannot be used together";
    }
    if (seen.list) {
        // Force is tested by itself because it does not count as a build option; --emulator does
        // not either, which is why it gets through.
        if (seen.build || seen.force) {
            return "--list takes no other option than --emulator, --json and --verify";
        }
        // "--list=FILE" puts its file among the games too, so "--list=a b" holds two and is
        // refused here.
        if (options.games.size() != 1) {
            return "--list takes one FILE: the compilation to list";
        }
        // The FILE was collected like a GAME; it moves to listFile so that no game is left in the
        // options.
        options.listFile = options.games.front().path;
        options.games.clear();
        options.command = Command::List;
        return std::nullopt;
    }
    if (seen.extract) {
        // Per-game options count as build options, so one given with --extract is refused here and
        // needs no check against lastPerGame.
        if (seen.build || seen.json || seen.verify) {
            return "--extract takes no other option than --emulator and --force";
        }
        if (options.games.size() != 1) {
            return "--extract DIR takes one FILE: the compilation to extract";
        }
        options.listFile = options.games.front().path;
        options.games.clear();
        options.command = Command::Extract;
        return std::nullopt;
    }
    // With --list or --extract in use the function has already returned, so this --json has no
    // listing to shape.
    if (seen.json) {
        return "--json goes with --list";
    }
    if (seen.manifest) {
        // besideManifest is tested instead of build, because build is also set by -o and by
        // --manifest itself. It covers --emulator and the per-game options as well.
        if (seen.besideManifest || !options.games.empty()) {
            return "--manifest takes no other option than -o, --split, --verify and --force, and "
                   "no GAME";
        }
        if (!options.output) {
            return "say where to write: -o OUT";
        }
        return std::nullopt;
    }
    // Each GAME clears lastPerGame, so text left here means an option after the last one, as in
    // "a.sms --pal".
    if (!lastPerGame.empty()) {
        return lastPerGame + " applies to the GAME after it, and none follows";
    }
    if (options.output && options.eachFolder) {
        return "-o and --each cannot be used together";
    }
    if (options.splitSize && options.eachFolder) {
        return "--split goes with -o: --each makes one compilation per game already";
    }
    if (!options.output && !options.eachFolder) {
        return "say where to write: -o OUT or --each DIR";
    }
    // A settings file is enough without a GAME on the command line.
    if (options.games.empty() && !options.settings) {
        return "no GAME given";
    }
    return std::nullopt;
}

}  // namespace

ParseResult ParseOptions(std::span<const std::string_view> args) {
    ParseResult result;
    GameOptions pending;
    std::string lastPerGame;  // the per-game option still waiting for its GAME
    Seen seen;
    // Once set by "--", the remaining arguments are GAMEs, even "/?" or a name that starts with
    // '-'.
    bool optionsEnded = false;
    // The options of one value given so far, as written and with that value; the per-game ones
    // for the GAME still to come.
    std::map<OptionId, std::pair<std::string, std::string>> firstGiven;
    std::map<OptionId, std::pair<std::string, std::string>> pendingGiven;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // "-" alone is a file name, as it is for most programs.
        if (!optionsEnded && arg == "/?") {
            result.options.command = Command::Help;
            return result;
        }
        // The size is tested before arg[0] is read, so an empty argument does not reach the index;
        // it becomes a GAME with an empty path.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            // The GAME takes a copy of the pending options and they are then reset, so "--pal
            // a.sms b.sms" sets pal for a.sms alone. The duplicate record is cleared with them,
            // which lets b.sms have a --title of its own.
            result.options.games.push_back({std::string(arg), pending, i});
            pending = {};
            pendingGiven.clear();
            lastPerGame.clear();
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const ReadOptionResult read = ReadOption(args, i);
        if (!read.error.empty()) {
            result.error = read.error;
            return result;
        }
        const OptionId id = read.spec->id;
        if (IsPerGame(id)) {
            lastPerGame = read.shown;
        }
        seen.list = seen.list || id == OptionId::List;
        seen.extract = seen.extract || id == OptionId::Extract;
        seen.json = seen.json || id == OptionId::Json;
        seen.force = seen.force || id == OptionId::Force;
        seen.verify = seen.verify || id == OptionId::Verify;
        // Built by exclusion: an id not named here marks the command line as a build, and
        // CheckCommand then refuses --list and --extract.
        seen.build = seen.build ||
                     (id != OptionId::List && id != OptionId::Extract && id != OptionId::Json &&
                      id != OptionId::Force && id != OptionId::Emulator && id != OptionId::Verify);
        seen.manifest = seen.manifest || id == OptionId::Manifest;
        seen.besideManifest =
            seen.besideManifest ||
            (id != OptionId::Manifest && id != OptionId::Output && id != OptionId::Split &&
             id != OptionId::Verify && id != OptionId::Force);
        // From here on a missing value and an empty one look alike; only read.value still tells
        // them apart.
        const std::string text = read.value ? std::string(*read.value) : std::string();
        if (id == OptionId::List && read.value) {
            if (text.empty()) {
                result.error = "option --list needs a file name";
                return result;
            }
            // Skips the duplicate check and ApplyOption. A second "--list=FILE" adds another
            // entry, which CheckCommand refuses by the count of files.
            result.options.games.push_back({text, {}, i});  // --list=FILE
            continue;
        }
        // One value each: the second of two would otherwise silently win, and a forgotten
        // name can make a file of the build its output.
        if (read.spec->takesValue) {
            // Options without a value are not recorded, so "--force --force" passes. Per-game
            // options are compared only within the GAME still to come.
            const bool perGame = IsPerGame(id);
            // Both title options write pending.title, so they share one slot: "--title A
            // --title-escaped B" is refused as both given for one GAME.
            const OptionId slot = id == OptionId::TitleEscaped ? OptionId::Title : id;
            auto& given = perGame ? pendingGiven : firstGiven;
            if (const auto earlier = given.find(slot); earlier != given.end()) {
                const auto& [firstShown, firstText] = earlier->second;
                result.error = (firstShown == read.shown
                                    ? read.shown + " is given twice"
                                    : firstShown + " and " + read.shown + " are both given") +
                               (perGame ? " for one GAME" : "") + " (" + Quoted(firstText) +
                               " and " + Quoted(text) + "): it takes one value";
                return result;
            }
            given.emplace(slot, std::pair(read.shown, text));
        }
        if (auto error = ApplyOption(id, read.shown, text, result.options, pending)) {
            result.error = std::move(*error);
            return result;
        }
        // Returns before CheckCommand, so a combination that would be refused does not hide the
        // help. An error in an argument before this one has already ended the parse.
        if (id == OptionId::Help || id == OptionId::Version) {
            return result;
        }
    }
    // Runs once all arguments are read, as it needs the full list of games and the last per-game
    // option. On an error the options read so far stay in the result beside the message.
    if (auto error = CheckCommand(result.options, seen, lastPerGame)) {
        result.error = std::move(*error);
    }
    return result;
}

}  // namespace cli
