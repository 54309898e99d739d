/*
 * Turns the page's options into an argument list by copying over what it knows and refusing the
 * rest. The first bad option or value ends the call with nullopt and a reason, so a partly
 * accepted list is not returned. Values are tested before they are used, and a script name becomes
 * a path only after its characters have passed.
 */
#include "app/BrowserArgs.h"

#include <algorithm>
#include <cctype>

namespace app {

namespace {

// Digits only, so "-1" and "1.5" fail; ten of them are enough for 4294967295, the largest 32-bit
// unsigned value. The character is taken as unsigned because isdigit is undefined for negative
// values.
bool IsNumber(const std::string& s) {
    return !s.empty() && s.size() <= 10 &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// Letters, digits, '_' and '-': never a folder, never "..".
bool IsScriptName(const std::string& s) {
    return !s.empty() && s.size() <= 64 && std::all_of(s.begin(), s.end(), [](unsigned char c) {
        return std::isalnum(c) != 0 || c == '_' || c == '-';
    });
}

}  // namespace

std::optional<std::vector<std::string>> BrowserArguments(const std::vector<std::string>& args,
                                                         const std::string& assetsDir, std::string& error) {
    std::vector<std::string> out;
    out.push_back(args.empty() ? std::string("lootloop") : args[0]);
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& opt = args[i];
        if (opt == "--headless") {
            out.push_back(opt);
            continue;
        }
        const bool known = opt == "--solve" || opt == "--seed" || opt == "--frames";
        if (!known) {
            error = "the page does not take " + opt +
                    " (it takes --solve NAME, --seed N, --frames N and --headless)";
            return std::nullopt;
        }
        if (i + 1 >= args.size()) {
            error = opt + " needs a value";
            return std::nullopt;
        }
        // The next argument is the value whatever it looks like: in "--seed --headless" the second
        // word is tested as a number and refused.
        std::string value = args[++i];
        if (opt == "--solve") {
            // "room1.json" and "room1" both name the same script. A bare ".json" is not cut and
            // then fails on its dot.
            if (value.size() > 5 && value.compare(value.size() - 5, 5, ".json") == 0)
                value.resize(value.size() - 5);
            if (!IsScriptName(value)) {
                error =
                    "--solve takes the name of a shipped solution script (letters, digits, _ and -), not " +
                    args[i];
                return std::nullopt;
            }
            value = assetsDir + "/solutions/" + value + ".json";
        } else if (!IsNumber(value)) {
            error = opt + " takes a whole number, not " + value;
            return std::nullopt;
        }
        out.push_back(opt);
        out.push_back(value);
        if (opt == "--solve") {
            // A script plays in a scratch folder of memory: a link never wins rooms into the saves.
            out.push_back("--data-dir");
            out.push_back(kScriptDataDir);
        }
    }
    return out;
}

}  // namespace app
