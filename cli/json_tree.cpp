// Building the tree of a JSON document from nlohmann-json's events.
#include "json_tree.h"

#include "listing_json.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace cli {
namespace {

using Json = nlohmann::json;

// nlohmann-json's error texts start with their own prefix and place ("[json.exception...]
// parse error at line 1, column 2: "); the place is given in our own words.
std::string BareMessage(const std::string& what) {
    const std::size_t colon = what.find(": ");
    return colon == std::string::npos ? what : what.substr(colon + 2);
}

// The line and column of a byte offset: the column counts bytes from 1.
std::pair<std::size_t, std::size_t> PlaceOf(std::string_view text, std::size_t offset) {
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
    explicit TreeBuilder(std::string_view text) : text_(text) {}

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
        return true;
    }
    bool start_array(std::size_t) override {
        JsonValue v;
        v.type = JsonValue::Type::Array;
        return open(std::move(v));
    }
    bool end_array() override {
        open_.pop_back();
        return true;
    }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& failure) override {
        // nlohmann-json counts the offset past the byte it stopped at.
        const auto [line, column] = PlaceOf(text_, position == 0 ? 0 : position - 1);
        error_ = JsonSyntaxError{line, column, {}, BareMessage(failure.what())};
        return false;
    }

    std::variant<JsonValue, JsonSyntaxError> result() {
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
        return withinLimit();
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
        open_.push_back(place(std::move(value)));
        return withinLimit();
    }
    // The path of the innermost open container: each is the last item or member of the one
    // around it.
    std::string pathOfOpen() const {
        std::string path = "$";
        for (std::size_t i = 1; i < open_.size(); ++i) {
            const JsonValue& parent = *open_[i - 1];
            path = parent.type == JsonValue::Type::Array
                       ? JsonItemPath(path, parent.items.size() - 1)
                       : JsonMemberPath(path, parent.items.back().key);
        }
        return path;
    }

    std::string_view text_;
    JsonValue root_;
    std::vector<JsonValue*> open_;
    std::size_t values_ = 0;
    std::string pendingKey_;
    std::optional<JsonSyntaxError> error_;
};

}  // namespace

const JsonValue* JsonValue::find(std::string_view name) const {
    if (type != Type::Object) {
        return nullptr;
    }
    const auto it = std::find_if(items.begin(), items.end(),
                                 [&](const JsonValue& member) { return member.key == name; });
    return it == items.end() ? nullptr : &*it;
}

std::variant<JsonValue, JsonSyntaxError> ParseJson(std::string_view text) {
    TreeBuilder builder(text);
    Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json,
                    true);
    return builder.result();
}

std::string JsonMemberPath(std::string_view parent, std::string_view key) {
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
