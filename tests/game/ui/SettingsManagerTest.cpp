// The settings toggles: the stored states decide the look, the haptics flag and the listener
// volume at creation; every press flips one, writes it and shows it; the states survive a
// restart of the game.
#include "UiFixture.h"
#include "engine/audio/Audio.h"
#include "engine/platform/Haptics.h"
#include "game/ui/SettingsManager.h"

namespace {

using engine::Audio;
using engine::Haptics;
using engine::Prefs;
using game::SettingsManager;

class SettingsManagerTest : public UiFixture {
protected:
    // The panel as the scene builds it: two toggles, each an image on an element of its own.
    SettingsManager& Panel() {
        engine::GameObject& root = scene->CreateGameObject("Settings");
        root.SetActive(false);  // Awake waits for the activation, when the references are set
        engine::GameObject& haptic = scene->CreateGameObject("Haptic", &root);
        engine::GameObject& sound = scene->CreateGameObject("Sound", &root);
        auto* m = root.AddComponent<SettingsManager>();
        m->hapticImage = engine::Ref<engine::Image>(haptic.AddComponent<engine::Image>());
        m->hapticTransform = engine::Ref<engine::GameObject>(&haptic);
        m->soundImage = engine::Ref<engine::Image>(sound.AddComponent<engine::Image>());
        m->soundTransform = engine::Ref<engine::GameObject>(&sound);
        root.SetActive(true);
        return *m;
    }
    static void ExpectLook(const SettingsManager& m, bool hapticOn, bool soundOn) {
        EXPECT_EQ(m.hapticImage->color, hapticOn ? m.onColor : m.offColor);
        EXPECT_FLOAT_EQ(m.hapticTransform->transform().localScale().x, hapticOn ? 1.1f : 0.9f);
        EXPECT_EQ(m.soundImage->color, soundOn ? m.onColor : m.offColor);
        EXPECT_FLOAT_EQ(m.soundTransform->transform().localScale().y, soundOn ? 1.1f : 0.9f);
    }
};

// The debug console's button shows exactly in debug mode; without a button nothing changes.
TEST_F(SettingsManagerTest, TheDebugConsoleButtonShowsOnlyInDebugMode) {
    const struct {
        bool hasAsset, debugMode, startsActive, shown;
    } cases[] = {{true, true, false, true}, {true, false, true, false}, {false, false, true, false}};
    for (const auto& c : cases) {
        game::GameSettingVariable settings;
        settings.debugMode = c.debugMode;
        engine::GameObject& root = scene->CreateGameObject("Settings");
        root.SetActive(false);
        engine::GameObject& button = scene->CreateGameObject("DebugButton");
        button.SetActive(c.startsActive);
        auto* m = root.AddComponent<SettingsManager>();
        m->GameSettingV = c.hasAsset ? &settings : nullptr;
        m->debugConsoleButton = engine::Ref<engine::GameObject>(&button);
        root.SetActive(true);
        EXPECT_EQ(button.activeSelf(), c.shown) << c.hasAsset << " " << c.debugMode;
        scene->Clear();
    }
    game::GameSettingVariable debug;
    debug.debugMode = true;
    engine::GameObject& root = scene->CreateGameObject("Settings");
    root.SetActive(false);
    root.AddComponent<SettingsManager>()->GameSettingV = &debug;
    root.SetActive(true);  // no button: nothing to show, nothing breaks
    EXPECT_EQ(SettingsManager::Instance, root.GetComponent<SettingsManager>());
}

TEST_F(SettingsManagerTest, AFirstRunStoresBothOnAndShowsThemOn) {
    SettingsManager& m = Panel();
    EXPECT_EQ(Prefs::GetInt("haptic", -1), 1);
    EXPECT_EQ(Prefs::GetInt("sound", -1), 1);
    EXPECT_TRUE(Haptics::enabled);
    EXPECT_EQ(Audio::ListenerVolume(), 1.f);
    EXPECT_EQ(SettingsManager::Instance, &m);
    ExpectLook(m, true, true);
}

TEST_F(SettingsManagerTest, StoredStatesDecideTheStartAndOnlyOneIsOn) {
    struct Case {
        int stored;
        bool on;
    };
    for (const Case c : {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
        SCOPED_TRACE(c.stored);
        Prefs::SetInt("haptic", c.stored);
        Prefs::SetInt("sound", c.stored);
        scene = std::make_unique<engine::Scene>();
        SettingsManager& m = Panel();
        EXPECT_EQ(Haptics::enabled, c.on);
        EXPECT_EQ(Audio::ListenerVolume(), c.on ? 1.f : 0.f);
        EXPECT_EQ(m.soundMute, !c.on);
        ExpectLook(m, c.on, c.on);
        EXPECT_EQ(Prefs::GetInt("sound"), c.stored);  // reading writes nothing
        // The first press flips it: an odd stored value becomes a clean 1.
        m.TOGGLE_HAPTIC();
        m.TOGGLE_SOUND();
        EXPECT_EQ(Prefs::GetInt("haptic"), c.on ? 0 : 1);
        EXPECT_EQ(Prefs::GetInt("sound"), c.on ? 0 : 1);
        ExpectLook(m, !c.on, !c.on);
    }
}

TEST_F(SettingsManagerTest, HapticsOffDropsEveryPulseAndSoundOffSilencesTheMixAtOnce) {
    SettingsManager& m = Panel();
    m.TOGGLE_HAPTIC();
    Haptics::Heavy();
    Haptics::Medium();
    EXPECT_TRUE(Haptics::Recorded().empty());
    m.TOGGLE_HAPTIC();
    Haptics::Heavy();
    EXPECT_EQ(Haptics::Recorded().size(), 1u);

    Audio::GetMixer().Play(std::make_shared<const engine::SampleBuffer>(1000, 0.5f), 1.f);
    auto level = [] {
        std::vector<int16_t> out(100);
        Audio::GetMixer().Mix(out.data(), 100, 1);
        return out[50];
    };
    EXPECT_GT(level(), 0);
    m.TOGGLE_SOUND();
    EXPECT_EQ(level(), 0);
    m.TOGGLE_SOUND();
    EXPECT_GT(level(), 0);
}

TEST_F(SettingsManagerTest, TheTogglesSurviveARestartOfTheGame) {
    Panel().TOGGLE_SOUND();
    scene.reset();
    Audio::Reset();  // a new process: volume back to its default
    Prefs::Load();   // the settings file read again
    scene = std::make_unique<engine::Scene>();
    SettingsManager& m = Panel();
    EXPECT_EQ(Audio::ListenerVolume(), 0.f);
    EXPECT_TRUE(Haptics::enabled);
    ExpectLook(m, true, false);
}

}  // namespace
