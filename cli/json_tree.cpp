// Building the tree of a JSON document from nlohmann-json's events.
#include "json_tree.h"

#include "listing_json.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <iterator>
#include <memory>
#include <tuple>

namespace cli {
namespace {

using Json = nlohmann::json;

// nlohmann-json's error texts start with their own prefix and place ("[json.exception...]
// parse error at line 1, column 2: "); the place is given in our own words.
std::string BareMessage(const std::string& what) {
    // Cuts behind the first ": ", which ends the place in the library's text; a text without one
    // is kept whole.
    const std::size_t colon = what.find(": ");
    return colon == std::string::npos ? what : what.substr(colon + 2);
}

// The line and column of a byte offset: the column counts bytes from 1.
std::pair<std::size_t, std::size_t> PlaceOf(std::string_view text, std::size_t offset) {
    // Clamped so that an offset past the end gives the place just behind the last byte.
    offset = std::min(offset, text.size());
    const std::string_view before = text.substr(0, offset);
    const std::size_t lineStart = before.rfind('\n');
    const std::size_t line =
        1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    const std::size_t column =
        lineStart == std::string_view::npos ? offset + 1 : offset - lineStart;
    return {line, column};
}

class TreeBuilder : public nlohmann::json_sax<Json> {
  public:
    TreeBuilder() = default;
    // The items of the top-level object's member streamedKey, when it is an array, go to onItem
    // one by one as each is complete, and are not kept.
    TreeBuilder(std::string_view streamedKey, const JsonItemSink* onItem)
        : streamedKey_(streamedKey), onItem_(onItem) {}

    bool null() override { return add(JsonValue{}); }
    bool boolean(bool value) override {
        JsonValue v;
        v.type = JsonValue::Type::Boolean;
        v.boolean = value;
        return add(std::move(v));
    }
    bool number_integer(number_integer_t value) override {
        return add(number(value, std::to_string(value)));
    }
    bool number_unsigned(number_unsigned_t value) override {
        const bool fits = value <= static_cast<number_unsigned_t>(INT64_MAX);
        return add(number(
            fits ? std::optional<std::int64_t>(static_cast<std::int64_t>(value)) : std::nullopt,
            std::to_string(value)));
    }
    // The text as written: a number too large for a 64-bit integer arrives here as a double.
    bool number_float(number_float_t, const string_t& text) override {
        return add(number(std::nullopt, text));
    }
    bool string(string_t& value) override {
        JsonValue v;
        v.type = JsonValue::Type::String;
        v.text = std::move(value);
        return add(std::move(v));
    }
    bool binary(binary_t&) override { return false; }  // not in JSON text
    bool start_object(std::size_t) override {
        JsonValue v;
        v.type = JsonValue::Type::Object;
        return open(std::move(v));
    }
    bool key(string_t& key) override {
        JsonValue& object = *open_.back();
        if (object.find(key) != nullptr) {
            error_ = JsonSyntaxError{0, 0, JsonMemberPath(pathOfOpen(), key),
                                     "this key is given twice in one object"};
            return false;
        }
        pendingKey_ = std::move(key);
        return true;
    }
    bool end_object() override {
        open_.pop_back();
        handOnItem();
        return true;
    }
    bool start_array(std::size_t) override {
        JsonValue v;
        v.type = JsonValue::Type::Array;
        return open(std::move(v));
    }
    bool end_array() override {
        if (open_.back() == streamed_) {
            streamed_ = nullptr;  // done: no later array of that name streams
        }
        open_.pop_back();
        handOnItem();
        return true;
    }
    // The place is found by the caller, who has the text: nlohmann-json counts the offset past
    // the byte it stopped at.
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& failure) override {
        error_ = JsonSyntaxError{0, 0, {}, BareMessage(failure.what())};
        errorOffset_ = position == 0 ? 0 : position - 1;
        return false;
    }

    // The byte offset of a syntax error.
    std::optional<std::size_t> errorOffset() const { return errorOffset_; }

    std::variant<JsonValue, JsonSyntaxError> result() {
        // The error goes first, because root_ may hold half a document when the parse was stopped.
        if (error_) {
            return *error_;
        }
        return std::move(root_);
    }

  private:
    static JsonValue number(std::optional<std::int64_t> integer, std::string text) {
        JsonValue v;
        v.type = JsonValue::Type::Number;
        v.integer = integer;
        v.text = std::move(text);
        return v;
    }

    JsonValue* place(JsonValue value) {
        ++values_;
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        JsonValue& parent = *open_.back();
        if (parent.type == JsonValue::Type::Object) {
            value.key = std::move(pendingKey_);
        }
        parent.items.push_back(std::move(value));
        return &parent.items.back();
    }
    bool add(JsonValue value) {
        place(std::move(value));
        handOnItem();
        return withinLimit();
    }
    // An item of the streamed array that is complete goes to onItem and is let go of.
    void handOnItem() {
        if (streamed_ == nullptr || open_.empty() || open_.back() != streamed_ ||
            streamed_->items.empty()) {
            return;
        }
        (*onItem_)(streamed_->items.back(), streamedCount_++);
        // The room of its members serves the next item's: a manifest's blocks are alike.
        spareItems_ = std::move(streamed_->items.back().items);
        spareItems_.clear();
        streamed_->items.clear();
    }
    bool withinLimit() {
        if (values_ <= kMaxJsonValues) {
            return true;
        }
        error_ = JsonSyntaxError{
            0, 0, pathOfOpen(),
            "more than " + std::to_string(kMaxJsonValues) + " values: too many for a manifest"};
        return false;
    }
    // Containers are filled in place: a pointer to one stays valid while it is open, since
    // only the innermost open container grows.
    bool open(JsonValue value) {
        if (open_.size() == kMaxJsonDepth) {
            error_ =
                JsonSyntaxError{0, 0, pathOfOpen(),
                                "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels"};
            return false;
        }
        const bool streams = onItem_ != nullptr && open_.size() == 1 && !streamedSeen_ &&
                             root_.type == JsonValue::Type::Object &&
                             value.type == JsonValue::Type::Array && pendingKey_ == streamedKey_;
        if (streamed_ != nullptr && !open_.empty() && open_.back() == streamed_) {
            value.items = std::move(spareItems_);
        }
        open_.push_back(place(std::move(value)));
        if (streams) {
            streamed_ = open_.back();
            streamedSeen_ = true;
        }
        return withinLimit();
    }
    // The path of the innermost open container: each is the last item or member of the one
    // around it.
    std::string pathOfOpen() const {
        std::string path = "$";
        for (std::size_t i = 1; i < open_.size(); ++i) {
            const JsonValue& parent = *open_[i - 1];
            const std::size_t index =
                &parent == streamed_ ? streamedCount_ : parent.items.size() - 1;
            path = parent.type == JsonValue::Type::Array
                       ? JsonItemPath(path, index)
                       : JsonMemberPath(path, parent.items.back().key);
        }
        return path;
    }

    std::string_view streamedKey_;
    const JsonItemSink* onItem_ = nullptr;
    JsonValue* streamed_ = nullptr;  // the array whose items go to onItem, while it is open
    bool streamedSeen_ = false;
    std::size_t streamedCount_ = 0;
    std::optional<std::size_t> errorOffset_;
    JsonValue root_;
    std::vector<JsonValue*> open_;
    std::size_t values_ = 0;
    std::string pendingKey_;
    std::vector<JsonValue> spareItems_;  // emptied, with the room of the last streamed item's
    std::optional<JsonSyntaxError> error_;
};

}  // namespace

const JsonValue* JsonValue::find(std::string_view name) const {
    // Keeps an array's items, whose keys are empty, from being taken for members.
    if (type != Type::Object) {
        return nullptr;
    }
    const auto it = std::find_if(items.begin(), items.end(),
                                 [&](const JsonValue& member) { return member.key == name; });
    return it == items.end() ? nullptr : &*it;
}

std::variant<JsonValue, JsonSyntaxError> ParseJson(std::string_view text) {
    TreeBuilder builder;
    Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json,
                    true);
    if (const auto offset = builder.errorOffset()) {
        auto error = std::get<JsonSyntaxError>(builder.result());
        std::tie(error.line, error.column) = PlaceOf(text, *offset);
        return error;
    }
    return builder.result();
}

namespace {

// The bytes of a file, read a chunk at a time, as the input iterator nlohmann-json reads from.
class ChunkedFile {
  public:
    explicit ChunkedFile(std::FILE* file) : file_(file) { fill(); }

    bool atEnd() const { return at_ == count_; }
    char current() const { return buffer_[at_]; }
    void advance() {
        if (++at_ == count_) {
            fill();
        }
    }
    bool failed() const { return failed_; }

    class Iterator {
      public:
        using iterator_category = std::input_iterator_tag;
        using value_type = char;
        using difference_type = std::ptrdiff_t;
        using pointer = const char*;
        using reference = char;

        Iterator() = default;
        explicit Iterator(ChunkedFile* source) : source_(source) {}
        char operator*() const { return source_->current(); }
        Iterator& operator++() {
            source_->advance();
            return *this;
        }
        bool operator==(const Iterator& other) const { return ended() == other.ended(); }
        bool operator!=(const Iterator& other) const { return !(*this == other); }

      private:
        bool ended() const { return source_ == nullptr || source_->atEnd(); }
        ChunkedFile* source_ = nullptr;
    };

  private:
    void fill() {
        at_ = 0;
        count_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
        failed_ = failed_ || std::ferror(file_) != 0;
    }

    std::FILE* file_;
    std::array<char, std::size_t{64} << 10> buffer_;
    std::size_t at_ = 0;
    std::size_t count_ = 0;
    bool failed_ = false;
};

// The line and column of a byte offset of a file, read again from its start.
std::pair<std::size_t, std::size_t> PlaceInFile(std::FILE* file, std::size_t offset) {
    std::size_t line = 1;
    std::size_t lineStart = 0;
    std::rewind(file);
    for (std::size_t at = 0; at < offset; ++at) {
        const int c = std::fgetc(file);
        if (c == EOF) {
            break;
        }
        if (c == '\n') {
            ++line;
            lineStart = at + 1;
        }
    }
    return {line, offset - lineStart + 1};
}

}  // namespace

std::variant<JsonValue, JsonSyntaxError> StreamJson(std::FILE* file, std::string_view streamedKey,
                                                    const JsonItemSink& onItem, bool& readFailed) {
    TreeBuilder builder(streamedKey, &onItem);
    auto source = std::make_unique<ChunkedFile>(file);
    Json::sax_parse(ChunkedFile::Iterator(source.get()), ChunkedFile::Iterator(), &builder,
                    nlohmann::detail::input_format_t::json, true);
    readFailed = source->failed();
    if (const auto offset = builder.errorOffset(); offset && !readFailed) {
        auto error = std::get<JsonSyntaxError>(builder.result());
        std::tie(error.line, error.column) = PlaceInFile(file, *offset);
        return error;
    }
    return builder.result();
}

std::string JsonMemberPath(std::string_view parent, std::string_view key) {
    // The empty test comes first because key[0] is read next. Below "$", "title" gives "$.title",
    // while "2x" gives "$[\"2x\"]"; the quoted form goes through JsonString, so control characters
    // in a key are escaped in messages too.
    const bool plain = !key.empty() && !(key[0] >= '0' && key[0] <= '9') &&
                       std::all_of(key.begin(), key.end(), [](char c) {
                           return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                  (c >= '0' && c <= '9');
                       });
    if (plain) {
        return std::string(parent) + "." + std::string(key);
    }
    return std::string(parent) + "[" + JsonString(key) + "]";
}

std::string JsonItemPath(std::string_view parent, std::size_t index) {
    return std::string(parent) + "[" + std::to_string(index) + "]";
}

const char* JsonTypeName(JsonValue::Type type) {
    switch (type) {
        case JsonValue::Type::Null:
            return "null";
        case JsonValue::Type::Boolean:
            return "true or false";
        case JsonValue::Type::Number:
            return "a number";
        case JsonValue::Type::String:
            return "a string";
        case JsonValue::Type::Array:
            return "an array";
        case JsonValue::Type::Object:
            return "an object";
    }
    return "a value";
}

}  // namespace cli
