// Reading outside JSON: bounded files that are really files, bounded nesting, every parser
// failure as one message naming where, and values in messages cut short.
#include <gtest/gtest.h>
#include "EngineTest.h"
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include "engine/core/JsonInput.h"

namespace core_test {
namespace {

using engine::json_limits::kMaxDepth;
using nlohmann::json;

// Malformed, oversized and deeply nested input goes through the JSON reading helpers, and the
// tests check both the refusal and its message. Expected messages are given as fragments, so the
// text around them is free to change. The file tests work in a temporary folder that their fixture
// creates and removes. This helper writes all openings before all closings, so a depth of 2 gives
// "[[]]".
std::string Nested(int depth, const std::string& open = "[", const std::string& close = "]") {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
}

TEST(JsonInputTest, ParseFailuresAreOneMessageEach) {
    struct Case {
        const char* name;
        std::string text;
        std::string expected;  // a part of the message
    };
    // The numbers are valid JSON syntax but exceed the range of a double, about 1.8e308, so they
    // must be reported as out of range with the path to the value. Each repetition in the last
    // case opens a brace and a bracket, adding two levels.
    const Case cases[] = {
        {"number beyond double", R"({"type": "Level", "robbersCount": 1e400})",
         "robbersCount: number out of range"},
        {"number deep inside",
         R"({"children": [{"name": "A"}, {"components": [{"type": "X"}, {"size": [1, -1e999]}]}]})",
         "children[1].components[1].size[1]: number out of range"},
        {"bad syntax", R"({"a": )", "invalid JSON"},
        {"arrays nested 100000 deep", Nested(100000), "nested 100000 levels deep"},
        {"objects nested past the limit", Nested(kMaxDepth + 1, R"({"children": [)", "]}"), "levels deep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json j;
        std::string error;
        EXPECT_FALSE(engine::ParseJson(c.text, j, error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        // The message must stay short even though the text nested 100000 deep is 200000 characters
        // long.
        EXPECT_LT(error.size(), 400u);
    }
}

TEST(JsonInputTest, NestingUpToTheLimitParsesAndBracketsInStringsDoNotCount) {
    json j;
    std::string error;
    // The limit is inclusive: exactly kMaxDepth levels still parse.
    EXPECT_TRUE(engine::ParseJson(Nested(kMaxDepth), j, error)) << error;
    EXPECT_TRUE(engine::ParseJson(R"(["[[[[[[\"[[[[", "\\"])", j, error)) << error;
    // The escaped quote does not end the first string, and the second string is one escaped
    // backslash followed by a real closing quote. Just the outer bracket counts, so the depth is
    // 1.
    EXPECT_EQ(engine::JsonNestingDepth(R"(["[[[[[[\"[[[[", "\\"])"), 1);
}

TEST(JsonInputTest, ShortDumpIsBoundedInLengthAndDepth) {
    json deep;
    std::string error;
    ASSERT_TRUE(engine::ParseJson(Nested(kMaxDepth), deep, error));
    const json values[] = {deep, json(std::string(100000, 'x')), json::array(),
                           json(std::vector<int>(10000, 7))};
    for (const json& v : values) EXPECT_LE(engine::ShortDump(v).size(), 64u) << engine::ShortDump(v);
    // A value that fits is printed whole, with a space after commas and colons, which the
    // library's default dump leaves out.
    EXPECT_EQ(engine::ShortDump(json::parse(R"([1, "a", {"k": true}])")), R"([1, "a", {"k": true}])");
}

class TextFileTest : public EngineTest {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder.
        dir = std::filesystem::temp_directory_path() / ("lootloop-text-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

// Paths that are not plain files fail at once with a message naming them: no read that waits
// for a writer (FIFO) or never ends (/dev/zero).
TEST_F(TextFileTest, OnlyRegularFilesOfBoundedSizeAreRead) {
    const std::string fifo = (dir / "fifo").string(), big = (dir / "big").string(),
                      ok = (dir / "ok").string();
    // Nothing ever opens the writing end, so an ordinary blocking open for reading would hang the
    // test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // 2000 bytes exceed the limit of 1000 passed below. The temporary stream closes at the end of
    // the statement, so the content is written before the read.
    std::ofstream(big) << std::string(2000, 'x');
    std::ofstream(ok) << "{}";
    struct Case {
        std::string path;
        const char* expected;
    };
    const Case cases[] = {{fifo, "not a regular file"},
                          {"/dev/zero", "not a regular file"},
                          {dir.string(), "is a folder"},
                          {(dir / "missing").string(), "cannot open"},
                          {big, "too large"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        EXPECT_FALSE(engine::ReadTextFile(c.path, error, 1000));
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // message begins with the path.
        EXPECT_EQ(error.rfind(c.path + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
    std::string error;
    EXPECT_EQ(engine::ReadTextFile(ok, error, 1000), std::optional<std::string>("{}"));
}

}  // namespace
}  // namespace core_test
