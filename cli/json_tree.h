// A JSON document as a tree of plain values, read by nlohmann-json, with what a message about a
// value needs: numbers as they were written, members in their order, and the place of a syntax
// error as a line and column.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace cli {

struct JsonValue {
    enum class Type { Null, Boolean, Number, String, Array, Object };

    Type type = Type::Null;
    bool boolean = false;
    // A number that is whole and fits, exactly; every number also keeps its text as written.
    std::optional<std::int64_t> integer;
    std::string text;  // a string's bytes, or a number's text
    // An array's items, or an object's members with their keys, in the document's order.
    std::vector<JsonValue> items;
    std::string key;  // of a member

    // The member of an object with this key; nothing when there is none.
    const JsonValue* find(std::string_view name) const;
};

// Where a document is not JSON: a line and column, or, for a key given twice, the path of the
// second.
struct JsonSyntaxError {
    std::size_t line = 0;    // from 1
    std::size_t column = 0;  // from 1, in bytes
    std::string path;        // instead of the line and column, when not empty
    std::string message;
};

// Containers nest no deeper than this; a manifest needs three levels.
inline constexpr std::size_t kMaxJsonDepth = 64;
// A document holds no more values than this, so that its tree takes a bounded amount of memory
// (about 128 MiB); a manifest needs a dozen a game.
inline constexpr std::size_t kMaxJsonValues = std::size_t{1} << 20;

// The document, or where and why it is not JSON. A key given twice in one object is an error
// here: which of the two a reader would take is not for the document to leave open.
std::variant<JsonValue, JsonSyntaxError> ParseJson(std::string_view text);

// Called with each item of a streamed array and its index, as soon as the item is complete.
using JsonItemSink = std::function<void(const JsonValue& item, std::size_t index)>;

// The document in a file, read a chunk at a time: the same tree, except that the items of the
// top-level object's array member streamedKey go to onItem one by one and are not kept (the
// member stays, an empty array), so that memory does not grow with them. readFailed tells of a
// read that failed.
std::variant<JsonValue, JsonSyntaxError> StreamJson(std::FILE* file, std::string_view streamedKey,
                                                    const JsonItemSink& onItem, bool& readFailed);

// The path of a member or an item below parent, as "$.blocks[2].title" writes it; a key that is
// not a plain name is written as ["..."].
std::string JsonMemberPath(std::string_view parent, std::string_view key);
std::string JsonItemPath(std::string_view parent, std::size_t index);

// What a value is, for a message: "a string", "an array", ...
const char* JsonTypeName(JsonValue::Type type);

}  // namespace cli
