// The browser page's command line: only options that cannot touch saves or paths get through.
#include <gtest/gtest.h>
#include "app/BrowserArgs.h"

namespace browser_args_test {
namespace {

struct Case {
    std::vector<std::string> args;
    // Empty can stand for a refusal because an accepted line keeps at least the program name.
    std::vector<std::string> want;  // empty: refused
    // For a bad value this is the value itself, for an unknown option or a missing value the
    // option.
    const char* errorNames;         // a word the refusal must name
};

TEST(BrowserArgsTest, AllowsOnlySafeOptionsAndNamesWhatItRefuses) {
    // Accepted solve names become a path under the assets folder's solutions, with .json added
    // only if absent, and a scratch --data-dir follows directly: "heist_01" gives
    // "/assets/solutions/heist_01.json". Refused rows cover unlisted options, the = form, names
    // with slashes or nothing before .json, and numbers that are not plain digits.
    const std::vector<Case> cases = {
        {{"lootloop"}, {"lootloop"}, ""},
        {{"lootloop", "--headless", "--solve", "heist_01"},
         {"lootloop", "--headless", "--solve", "/assets/solutions/heist_01.json", "--data-dir",
          "/tmp/lootloop-script"},
         ""},
        {{"lootloop", "--solve", "level_01.json", "--seed", "7", "--frames", "900"},
         {"lootloop", "--solve", "/assets/solutions/level_01.json", "--data-dir", "/tmp/lootloop-script",
          "--seed", "7", "--frames", "900"},
         ""},
        {{"lootloop", "--data-dir", "/tmp"}, {}, "--data-dir"},
        {{"lootloop", "--level", "3"}, {}, "--level"},
        {{"lootloop", "--record", "x.jsonl"}, {}, "--record"},
        {{"lootloop", "--assets", "/"}, {}, "--assets"},
        {{"lootloop", "--dump", "/data/settings.json"}, {}, "--dump"},
        {{"lootloop", "--solve=heist_01"}, {}, "--solve=heist_01"},
        {{"lootloop", "--solve", "../../data/settings"}, {}, "../../data/settings"},
        {{"lootloop", "--solve", "/data/x"}, {}, "/data/x"},
        {{"lootloop", "--solve", ".json"}, {}, ".json"},
        {{"lootloop", "--seed", "-1"}, {}, "-1"},
        {{"lootloop", "--frames", "1e9"}, {}, "1e9"},
        {{"lootloop", "--seed"}, {}, "--seed"},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto got = app::BrowserArguments(c.args, "/assets", error);
        const std::string what = ::testing::PrintToString(c.args);
        if (c.want.empty()) {
            EXPECT_FALSE(got) << what;
            EXPECT_NE(error.find(c.errorNames), std::string::npos) << what << ": " << error;
        } else {
            // Must be fatal, since the next line dereferences the result; a refusal here ends the
            // test and skips the remaining rows.
            ASSERT_TRUE(got) << what << ": " << error;
            EXPECT_EQ(*got, c.want) << what;
        }
    }
}

}  // namespace
}  // namespace browser_args_test
