// The game is heard: a won room plays the sounds of its moments and the music, through the
// same mixer the device pulls; the stored sound toggle silences all of it at once.
#include <algorithm>
#include <cmath>
#include <fstream>
#include "engine/audio/Audio.h"
#include "engine/platform/Prefs.h"
#include "flow/FlowFixture.h"
#include "game/databank/Sfx.h"

namespace flow {
namespace {

using engine::Audio;

class SoundFlow : public FlowTest {
protected:
    static int Played(const char* name) {
        return static_cast<int>(std::count(Audio::Recorded().begin(), Audio::Recorded().end(), name));
    }
    // What the device would play over the next `frames` frames, as a root mean square.
    static double MixedLevel(int frames) {
        std::vector<int16_t> out(static_cast<size_t>(frames));
        Audio::GetMixer().Mix(out.data(), frames, 1);
        double sum = 0.0;
        for (int16_t v : out) sum += static_cast<double>(v) * v;
        return std::sqrt(sum / frames);
    }
    static nlohmann::json StepsOf(const std::string& file) {
        std::ifstream in(std::string(LL_SOURCE_DIR) + "/assets/solutions/" + file);
        return nlohmann::json::parse(in).at("steps");
    }
};

TEST_F(SoundFlow, AWonRoomIsHeardFromTheLassoToTheWin) {
    Start(CataloguedLevel("Heist01"));  // a slab holds a door open, then the key and the safe door
    Play(StepsOf("heist_01.json"));
    EXPECT_EQ(Audio::CurrentMusic(), game::sfx::kMusic);
    for (const char* name :
         {game::sfx::kLassoSelect, game::sfx::kPathDrawn, game::sfx::kFootstep, game::sfx::kDoorOpen,
          game::sfx::kKeyPickup, game::sfx::kSafeOpen, game::sfx::kWin})
        EXPECT_GE(Played(name), 1) << name << " was never played";
    EXPECT_EQ(Played(game::sfx::kFail), 0);
    EXPECT_EQ(Played(game::sfx::kRobberKilled), 0);
    for (const std::string& name : Audio::Recorded())
        EXPECT_TRUE(Audio::Has(name)) << name << " has no sound asset";
}

TEST_F(SoundFlow, TheStoredToggleDecidesWhetherAnythingIsHeard) {
    for (const int sound : {1, 0}) {
        SCOPED_TRACE(sound);
        FlowTest::TearDown();
        FlowTest::SetUp();
        Audio::Reset();
        std::filesystem::create_directories(dataDir_);
        std::ofstream(dataDir_ / "settings.json") << "{\"CurrentLevelID\": 0, \"sound\": " << sound << "}";
        Start(0);
        Frames(30);
        ASSERT_EQ(Audio::CurrentMusic(), game::sfx::kMusic);
        Audio::Play(game::sfx::kWin);
        EXPECT_EQ(Audio::ListenerVolume(), static_cast<float>(sound));
        if (sound)
            EXPECT_GT(MixedLevel(4410), 100.0);
        else
            EXPECT_EQ(MixedLevel(4410), 0.0);
    }
}

}  // namespace
}  // namespace flow
