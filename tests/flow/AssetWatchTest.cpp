// What --watch sees of the assets folder: every kind of save (a changed file, even one of the
// same size, a new file, a removed file) is one change, files that are not assets are none, and
// a poll after a change sees nothing more.
#include <gtest/gtest.h>
#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include "EngineTest.h"
#include "app/AssetWatch.h"

namespace {

namespace fs = std::filesystem;

class AssetWatchTest : public EngineTest {
protected:
    void SetUp() override {
        dir = TempRoot() / "watch";
        fs::remove_all(dir);
        fs::create_directories(dir / "levels");
        Write("levels/room.json", R"({"name": "Room"})");
        Write("data/Level.json", R"({"type": "LevelData", "name": "Level"})");
    }
    void TearDown() override { fs::remove_all(dir); }
    void Write(const std::string& name, const std::string& text) const {
        fs::create_directories((dir / name).parent_path());
        std::ofstream(dir / name) << text;
    }
    fs::path dir;
};

TEST_F(AssetWatchTest, EverySaveIsOneChangeAndOnlyOnce) {
    const std::string room = (dir / "levels/room.json").string();
    struct Case {
        const char* name;
        std::function<void()> save;
        std::vector<std::string> changed;
    };
    const Case cases[] = {
        {"nothing saved", [] {}, {}},
        {"a changed file",
         [&] { Write("levels/room.json", R"({"name": "Room", "active": false})"); },
         {room}},
        {"the same size, a later time",
         [&] {
             Write("levels/room.json", R"({"name": "Moor", "active": false})");
             fs::last_write_time(room, fs::last_write_time(room) + std::chrono::seconds(2));
         },
         {room}},
        {"a new file", [&] { Write("levels/new.json", "{}"); }, {(dir / "levels/new.json").string()}},
        {"a removed file",
         [&] { fs::remove(dir / "data/Level.json"); },
         {(dir / "data/Level.json").string()}},
        {"not an asset", [&] { Write("levels/room.json.swp", "x"); }, {}},
    };
    app::FolderSnapshot snapshot(dir.string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.save();
        EXPECT_EQ(snapshot.Changes(), c.changed);
        EXPECT_EQ(snapshot.Changes(), std::vector<std::string>{}) << "seen twice";
    }
}

}  // namespace
