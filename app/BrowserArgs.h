#pragma once
// The browser page's command line (its URL's ?args=). A link is outside input: anyone can craft
// one, so the page takes only options that cannot reach the player's saves or any path. A
// solution script is named, not given as a path, and is read from the packed assets.
#include <optional>
#include <string>
#include <vector>

namespace app {

// A script's run keeps its settings and analytics here, in memory, away from the saves.
inline constexpr const char* kScriptDataDir = "/tmp/lootloop-script";

// The arguments to parse (the program name first), or nullopt with the reason in `error`.
// Allowed: --solve NAME (a script of assets/solutions; its run gets --data-dir kScriptDataDir),
// --seed N, --frames N, --headless.
std::optional<std::vector<std::string>> BrowserArguments(const std::vector<std::string>& args,
                                                         const std::string& assetsDir, std::string& error);

}  // namespace app
