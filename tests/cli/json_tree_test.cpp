// The JSON tree under the manifest reader: numbers keep the text they were written with, and a
// document too deep, too large in values or with a key given twice is refused with its place.
#include "cli/json_tree.h"

#include <gtest/gtest.h>

#include <variant>

namespace cli {
namespace {

JsonSyntaxError ErrorOf(const std::string& text) {
    auto parsed = ParseJson(text);
    EXPECT_TRUE(std::holds_alternative<JsonSyntaxError>(parsed)) << text.substr(0, 80);
    auto* error = std::get_if<JsonSyntaxError>(&parsed);
    return error ? *error : JsonSyntaxError{};
}

TEST(JsonTreeTest, NumbersKeepTheirTextAndWholeOnesTheirValue) {
    auto parsed = ParseJson(R"([0, -9223372036854775808, 9223372036854775808, 1.50, 1e2])");
    const auto& items = std::get<JsonValue>(parsed).items;
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[1].integer, INT64_MIN);
    EXPECT_EQ(items[2].integer, std::nullopt);  // past a 64-bit integer: out of any range
    EXPECT_EQ(items[2].text, "9223372036854775808");
    EXPECT_EQ(items[3].text, "1.50");
    EXPECT_EQ(items[4].integer, std::nullopt);
    EXPECT_EQ(items[4].text, "1e2");
}

TEST(JsonTreeTest, DocumentsBeyondTheLimitsAreRefusedWhereTheyGoBeyond) {
    JsonSyntaxError error = ErrorOf(R"({"a": [{"b": 1, "b": 2}]})");
    EXPECT_EQ(error.path, "$.a[0].b");
    EXPECT_EQ(error.message, "this key is given twice in one object");

    error = ErrorOf(R"({"x y": [)" + std::string(kMaxJsonDepth, '[') + "]]}");
    EXPECT_EQ(error.path.substr(0, 14), R"($["x y"][0][0])");
    EXPECT_EQ(error.message, "nested deeper than 64 levels");

    std::string many = R"({"format": 1, "many": [0)";
    for (std::size_t i = 0; i < kMaxJsonValues; ++i) {
        many += ",0";
    }
    error = ErrorOf(many + "]}");
    EXPECT_EQ(error.path, "$.many");
    EXPECT_EQ(error.message, "more than 1048576 values: too many for a manifest");

    error = ErrorOf("{\n  \"a\": 1,\n  \"b\" 2\n}");
    EXPECT_EQ(error.line, 3u);
    EXPECT_EQ(error.column, 7u);
    EXPECT_EQ(error.path, "");
}

}  // namespace
}  // namespace cli
