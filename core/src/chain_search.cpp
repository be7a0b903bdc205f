// The search for the first entry of a compilation whose emulator image is not known: a single
// sweep over the file that follows every chain of headers at once.
#include "chain_search.h"

#include <algorithm>
#include <cstring>
#include <queue>
#include <vector>

namespace core {
namespace {

std::uint32_t LittleEndian32(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
           std::uint32_t{bytes[3]} << 24;
}

// Whether every byte in [begin, end) is zero: eight at a time, as the sweep checks the reserved
// bytes and title of every header it passes.
bool AllZero(const std::uint8_t* begin, const std::uint8_t* end) {
    std::uint64_t any = 0;
    for (; end - begin >= 8; begin += 8) {
        std::uint64_t word;
        std::memcpy(&word, begin, 8);
        any |= word;
    }
    for (; begin < end; ++begin) {
        any |= *begin;
    }
    return any == 0;
}

// The index of the first of count 4-byte words equal to word, or count. Sixteen words are
// compared at a time without a branch, which compilers can make vector compares of: the sweep
// looks at every word of the file.
std::size_t FindWord(const std::uint8_t* bytes, std::size_t count, std::uint32_t word) {
    constexpr std::size_t kBlock = 16;
    std::size_t i = 0;
    for (; i + kBlock <= count; i += kBlock) {
        std::uint32_t hits = 0;
        for (std::size_t k = 0; k < kBlock; ++k) {
            std::uint32_t value;
            std::memcpy(&value, bytes + 4 * (i + k), 4);
            hits |= std::uint32_t{value == word} << k;
        }
        if (hits != 0) {
            return i + static_cast<std::size_t>(__builtin_ctz(hits));
        }
    }
    for (; i < count; ++i) {
        std::uint32_t value;
        std::memcpy(&value, bytes + 4 * i, 4);
        if (value == word) {
            return i;
        }
    }
    return count;
}

bool HoldsMagic(std::span<const std::uint8_t> bytes, const Magic& magic) {
    if (bytes.size() < magic.size()) {
        return false;
    }
    std::uint32_t held;
    std::uint32_t wanted;
    std::memcpy(&held, bytes.data(), 4);
    std::memcpy(&wanted, magic.data(), 4);
    return held == wanted;
}

// EntryImageLength with -1 for none: the sweep asks it of every header it passes, and a plain
// number is cheaper to hand back than an optional.
std::int64_t ImageLengthOrNone(std::span<const std::uint8_t> bytes, const Magic& magic,
                               std::int64_t offset, std::int64_t length) {
    if (bytes.size() < kEntryHeaderSize || !HoldsMagic(bytes, magic)) {
        return -1;
    }
    const std::uint8_t* header = bytes.data();
    const std::int64_t image = LittleEndian32(header + kImageLengthOffset);
    const std::int64_t room = length - offset - static_cast<std::int64_t>(kEntryHeaderSize);
    if (image % 4 != 0 || image > room ||
        !AllZero(header + kFlagsOffset + kFlagsWidth, header + kFollowValueOffset) ||
        !AllZero(header + kBiosMarkerOffset + 1, header + kTitleOffset)) {
        return -1;
    }
    // The title: bytes up to its first zero, then zeros only. Most titles are short, so their
    // last three quarters are zero and only the first eight bytes need looking at one by one.
    const std::uint8_t* title = header + kTitleOffset;
    const std::uint8_t* titleEnd = title + kTitleField;
    const std::uint8_t* checked = AllZero(title + 8, titleEnd) ? title + 8 : titleEnd;
    const std::uint8_t* zero = std::find(title, checked, std::uint8_t{0});
    if (checked == titleEnd && zero == titleEnd) {
        return -1;  // no terminating zero
    }
    return AllZero(zero, checked) ? image : -1;
}

// The first 4-aligned offset from `from` up to before limit where a header holding the magic
// fits in the file, or limit.
std::int64_t NextMagic(ByteWindow& scan, const Magic& magic, std::int64_t from, std::int64_t limit,
                       std::int64_t length) {
    std::uint32_t word;
    std::memcpy(&word, magic.data(), 4);
    const std::int64_t lastStart = length - static_cast<std::int64_t>(kEntryHeaderSize);
    while (from < limit && from <= lastStart) {
        const auto held = scan.from(from, kEntryHeaderSize);
        if (held.size() < kEntryHeaderSize) {
            return limit;  // a failed read, which the caller sees
        }
        const std::int64_t end =
            std::min({limit, lastStart + 1, from + static_cast<std::int64_t>(held.size()) - 3});
        const auto words = static_cast<std::size_t>((end - from + 3) / 4);
        const std::size_t found = FindWord(held.data(), words, word);
        if (found < words) {
            return from + 4 * static_cast<std::int64_t>(found);
        }
        from += 4 * static_cast<std::int64_t>(words);
    }
    return limit;
}

// A chain of headers followed from its first: where its next header is, the first header of
// the earliest chain that joined it, and whether it is known to break before the end.
struct Chain {
    std::int64_t head = 0;
    std::int64_t start = 0;
    bool breaks = false;
};

struct LaterHead {
    bool operator()(const Chain& a, const Chain& b) const { return a.head > b.head; }
};

std::optional<std::int64_t> ImageLengthAt(ByteWindow& window, const Magic& magic,
                                          std::int64_t offset, std::int64_t length) {
    return EntryImageLength(window.from(offset, kEntryHeaderSize), magic, offset, length);
}

}  // namespace

std::optional<std::int64_t> EntryImageLength(std::span<const std::uint8_t> bytes,
                                             const Magic& magic, std::int64_t offset,
                                             std::int64_t length) {
    const std::int64_t image = ImageLengthOrNone(bytes, magic, offset, length);
    return image < 0 ? std::nullopt : std::optional(image);
}

ChainEnd FollowChain(ByteWindow& window, const Magic& magic, std::int64_t offset,
                     std::int64_t length) {
    while (offset < length) {
        const auto image = ImageLengthAt(window, magic, offset, length);
        if (!window.ok()) {
            return ChainEnd::ReadFailed;
        }
        if (!image) {
            return ChainEnd::Broken;
        }
        offset += static_cast<std::int64_t>(kEntryHeaderSize) + *image;
    }
    return offset == length ? ChainEnd::AtFileEnd : ChainEnd::Broken;
}

namespace {

enum class Lane { Left, Broke, AtFileEnd };

// The sweep with a lone chain in play, while its next header is held and no word before it holds
// the magic: no other start to take, so header follows header without the general bookkeeping.
// A file of back-to-back headers is swept at the speed of reading it. Left: a start or a header
// out of reach, for the general sweep; at is the first offset not looked at yet.
Lane FollowHeldChain(ByteWindow& scan, const Magic& magic, std::int64_t length, Chain& lone,
                     std::int64_t& at, bool& sawMagic) {
    std::uint32_t word;
    std::memcpy(&word, magic.data(), 4);
    for (;;) {
        const std::int64_t head = lone.head;
        const auto reach = static_cast<std::size_t>(head - at) + kEntryHeaderSize;
        if (!scan.holds(at, reach)) {
            return Lane::Left;
        }
        const std::uint8_t* bytes = scan.from(at, reach).data();
        const auto words = static_cast<std::size_t>(head - at) / 4;
        if (FindWord(bytes, words, word) < words) {
            return Lane::Left;
        }
        const std::span<const std::uint8_t> header(bytes + (head - at), kEntryHeaderSize);
        sawMagic = sawMagic || HoldsMagic(header, magic);
        const std::int64_t image = ImageLengthOrNone(header, magic, head, length);
        at = head + 4;
        if (image < 0) {
            return Lane::Broke;
        }
        lone.head = head + static_cast<std::int64_t>(kEntryHeaderSize) + image;
        if (lone.head == length) {
            return Lane::AtFileEnd;
        }
    }
}

}  // namespace

SearchOutcome FindFirstEntry(ByteWindow& scan, ByteWindow& walk, const Magic& magic,
                             std::int64_t length, const ReadLimits& limits) {
    // Ordered by where each chain goes next: the sweep meets the heads in file order.
    std::priority_queue<Chain, std::vector<Chain>, LaterHead> chains;
    std::optional<std::int64_t> best;  // the earliest start of a chain found to reach the end
    bool sawMagic = false;             // some start holds the magic: the file may be one cut short
    bool full = false;                 // a start was left out, so every later one must be too
    std::int64_t at = 0;
    for (;;) {
        // New starts count until a chain reaches the end: every later one starts later. Without
        // them, only the heads of the chains in play need looking at.
        const bool takeStarts = !best && !full;
        ByteWindow* window = &scan;
        if (!takeStarts) {
            if (chains.empty()) {
                break;
            }
            at = chains.top().head;
            window = &walk;
        } else {
            if (chains.size() == 1 && !chains.top().breaks &&
                chains.top().head - at > static_cast<std::int64_t>(limits.scanChunk)) {
                // The one chain in play goes further than the next read would take the sweep:
                // follow it ahead. Every start passed over meanwhile comes after its own, so it
                // wins if it reaches the end; nearer heads cost no more to sweep to.
                Chain only = chains.top();
                const ChainEnd end = FollowChain(walk, magic, only.head, length);
                if (end == ChainEnd::ReadFailed) {
                    break;
                }
                if (end == ChainEnd::AtFileEnd) {
                    best = only.start;
                    break;
                }
                // Broken: swept like any other from here, it stops chains that join it.
                chains.pop();
                only.breaks = true;
                chains.push(only);
            }
            if (chains.size() == 1) {
                Chain lone = chains.top();
                const Lane lane = FollowHeldChain(scan, magic, length, lone, at, sawMagic);
                chains.pop();
                if (lane == Lane::AtFileEnd && !lone.breaks) {
                    best = lone.start;
                    break;
                }
                if (lane != Lane::Left) {
                    continue;  // it broke, or a broken chain came to its end: nothing in play
                }
                chains.push(lone);
            }
            const std::int64_t limit = chains.empty() ? length : chains.top().head;
            at = NextMagic(scan, magic, at, limit, length);
            if (at >= length || !scan.ok()) {
                break;
            }
        }

        // The chains that arrive here go on as one, with the earliest start among them.
        bool arrived = false;
        Chain next{0, at, false};
        while (!chains.empty() && chains.top().head == at) {
            arrived = true;
            next.start = std::min(next.start, chains.top().start);
            next.breaks = next.breaks || chains.top().breaks;
            chains.pop();
        }
        const auto bytes = window->from(at, kEntryHeaderSize);
        const auto image = EntryImageLength(bytes, magic, at, length);
        if (!window->ok()) {
            break;
        }
        sawMagic = sawMagic || HoldsMagic(bytes, magic);
        if (image) {
            next.head = at + static_cast<std::int64_t>(kEntryHeaderSize) + *image;
            bool keep = true;
            if (!arrived && chains.size() >= limits.maxChains) {
                full = true;
                keep = false;
            }
            if (!takeStarts && (next.breaks || (best && next.start > *best))) {
                keep = false;  // it can no longer change the answer
            }
            if (keep && next.head == length) {
                if (!next.breaks) {
                    best = std::min(best.value_or(next.start), next.start);
                }
            } else if (keep) {
                chains.push(next);
            }
        }
        if (takeStarts) {
            at += 4;
        }
    }

    SearchOutcome outcome;
    if (!scan.ok() || !walk.ok()) {
        const bool changed = scan.changed() || walk.changed();
        outcome.problem = changed ? ReadProblem::Changed : ReadProblem::CannotRead;
    } else if (best) {
        outcome.firstEntry = best;
    } else if (full) {
        outcome.problem = ReadProblem::TooManyChains;
    } else {
        outcome.problem = sawMagic ? ReadProblem::NoChain : ReadProblem::NoEntry;
    }
    return outcome;
}

}  // namespace core
