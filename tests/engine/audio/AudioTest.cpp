// The synthesizer, the mixer and the named sounds: what a sound is made of, how voices add up,
// that the listener volume silences everything at once, and that the shipped sounds render.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <numeric>
#include "EngineTest.h"
#include "engine/assets/Assets.h"
#include "engine/audio/Audio.h"
#include "engine/audio/Sound.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace audiotest {
namespace {

using engine::Audio;
using engine::Mixer;
using engine::SynthParams;
using engine::Waveform;

// Sounds are rendered at this rate throughout, so a time in seconds times kRate is a sample index.
constexpr int kRate = Mixer::kContentRate;

// Largest absolute value in [from, to). The end is clamped to the buffer, and an empty range gives
// 0.
float Peak(const std::vector<float>& s, size_t from, size_t to) {
    float p = 0.0f;
    for (size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::fabs(s[i]));
    return p;
}

// The result is in 16-bit sample units, so exactly 0 means that each sample is 0. The sum is kept
// in double because squares reach about 1e9 each, and an empty buffer returns 0 instead of
// dividing by zero.
float Rms(const std::vector<int16_t>& s) {
    double sum = 0.0;
    for (int16_t v : s) sum += static_cast<double>(v) * v;
    return s.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / static_cast<double>(s.size())));
}

// Rising zero crossings per second over samples [from, to).
float MeasuredFrequency(const std::vector<float>& s, size_t from, size_t to) {
    // The range is not clamped: to must be above from and no larger than the buffer. The result is
    // an average over the window in steps of kRate / (to - from), so a tenth of a second resolves
    // 10 Hz.
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i)
        if (s[i - 1] < 0.0f && s[i] >= 0.0f) ++crossings;
    return static_cast<float>(crossings) * static_cast<float>(kRate) / static_cast<float>(to - from);
}

// Mixing also moves the playing voices forward, so each call stands for that much time passing on
// the device. Samples are interleaved, which makes out[1] the second channel of the first frame
// when there are two.
std::vector<int16_t> Pull(int frames, int channels = 2) {
    std::vector<int16_t> out(static_cast<size_t>(frames * channels));
    Audio::GetMixer().Mix(out.data(), frames, channels);
    return out;
}

// A flat signal lets a test predict any mixed sample as the sum of level times volume, whatever
// position the voice has reached.
std::shared_ptr<const engine::SampleBuffer> Constant(float level, size_t n) {
    return std::make_shared<const engine::SampleBuffer>(n, level);
}

class AudioTest : public EngineTest {};

TEST(SynthTest, TheEnvelopeRisesHoldsAndReleases) {
    SynthParams p;
    p.waveform = Waveform::Square;  // |square| = 1: the envelope shows directly in the peaks
    p.frequency = 1000.0f;
    p.attack = 0.01f;
    p.decay = 0.01f;
    p.sustain = 0.5f;
    p.duration = 0.1f;
    p.release = 0.05f;
    p.volume = 1.0f;
    const std::vector<float> s = engine::RenderSynth(p, kRate);
    ASSERT_EQ(s.size(), engine::SynthLength(p, kRate));
    // Attack and decay lie inside the duration and the release is added after it: 0.1 + 0.05 =
    // 0.15 s.
    EXPECT_NEAR(static_cast<double>(s.size()), 0.15 * kRate, 1.0);
    auto at = [](float t) { return static_cast<size_t>(t * kRate); };
    // After 2 ms of a 10 ms attack the level is about 0.2.
    EXPECT_LT(Peak(s, 0, at(0.002f)), 0.25f);                     // still attacking
    EXPECT_NEAR(Peak(s, at(0.0095f), at(0.0105f)), 1.0f, 0.02f);  // the attack's top
    EXPECT_NEAR(Peak(s, at(0.05f), at(0.09f)), 0.5f, 0.01f);      // sustained
    // The release starts at 0.1 s from the sustain level, so at 0.125 s half of 0.5 is left.
    EXPECT_NEAR(Peak(s, at(0.124f), at(0.126f)), 0.25f, 0.02f);   // half-way through the release
    EXPECT_LT(Peak(s, at(0.1496f), s.size()), 0.01f);             // silent at the end
}

TEST(SynthTest, APitchSlideIsHeardAtBothEndsAndTransposeIsInSemitones) {
    SynthParams p;
    p.frequency = 200.0f;
    p.slideTo = 800.0f;
    p.duration = 1.0f;
    p.attack = 0.0f;
    p.decay = 0.0f;
    p.sustain = 1.0f;
    p.release = 0.0f;
    const std::vector<float> s = engine::RenderSynth(p, kRate);
    // The expected values fit a slide by equal ratios: 200 * 4^t averages about 214 Hz over the
    // first tenth of a second and 747 Hz over the last. A straight line would average 230 Hz at
    // the start, outside the tolerance.
    EXPECT_NEAR(MeasuredFrequency(s, 0, kRate / 10), 214.0f, 15.0f);  // 200 Hz rising
    EXPECT_NEAR(MeasuredFrequency(s, kRate * 9 / 10, kRate), 750.0f, 40.0f);
    EXPECT_NEAR(engine::Transpose(440.0f, 12.0f), 880.0f, 1e-3f);
    // Twelve semitones are one octave, so -24 divides by four: 440 becomes 110.
    EXPECT_NEAR(engine::Transpose(440.0f, -24.0f), 110.0f, 1e-3f);
}

TEST(SynthTest, NoiseIsTheSameForTheSameSeedAndRepeatsAreSpaced) {
    SynthParams p;
    p.waveform = Waveform::Noise;
    p.duration = 0.05f;
    p.release = 0.0f;
    p.repeats = 3;
    p.repeatGap = 0.1f;
    // The last argument is the seed. The buffers are compared exactly, so equal seeds must give
    // the same noise sample for sample.
    EXPECT_EQ(engine::RenderSynth(p, kRate, 7), engine::RenderSynth(p, kRate, 7));
    EXPECT_NE(engine::RenderSynth(p, kRate, 7), engine::RenderSynth(p, kRate, 8));
    const std::vector<float> s = engine::RenderSynth(p, kRate, 7);
    // The gap runs from start to start, not from end to start: two gaps of 0.1 s plus one 0.05 s
    // copy make 0.25 s.
    EXPECT_NEAR(static_cast<double>(s.size()), 0.25 * kRate, 1.0);
    const size_t gap = static_cast<size_t>(0.1 * kRate);
    for (int k = 0; k < 3; ++k) EXPECT_GT(Peak(s, k * gap + 100, k * gap + 2000), 0.1f) << "copy " << k;
    // Each copy fills half a gap, so the window opens 500 samples after the first copy ends and
    // closes 100 before the second begins.
    EXPECT_EQ(Peak(s, gap / 2 + 500, gap - 100), 0.0f);  // silence between copies
}

TEST_F(AudioTest, VoicesAddUpAndTheListenerVolumeScalesEverythingAtOnce) {
    Mixer& m = Audio::GetMixer();
    // The buffers are far longer than the 310 frames pulled in this test, so no voice runs out and
    // upsets the counts.
    m.Play(Constant(0.25f, 10000), 1.0f);
    m.Play(Constant(0.25f, 10000), 0.5f);
    std::vector<int16_t> out = Pull(100);
    // 0.25 * 1.0 + 0.25 * 0.5 = 0.375 of full scale.
    EXPECT_EQ(out[0], std::lround(0.375f * 32767.0f));
    EXPECT_EQ(out[1], out[0]);  // every channel gets the mix

    Audio::SetListenerVolume(0.0f);  // the sound toggle off
    out = Pull(100);
    EXPECT_EQ(Rms(out), 0.0f);
    EXPECT_EQ(m.ActiveVoices(), 2);  // muted, not stopped

    Audio::SetListenerVolume(1.0f);
    out = Pull(100);
    EXPECT_EQ(out[0], std::lround(0.375f * 32767.0f));

    // The sum is now 0.375 + 0.9 = 1.275, which would turn negative if it were cast to 16 bits
    // without a limit.
    m.Play(Constant(0.9f, 10000), 1.0f);  // louder than full scale: clipped, never wrapped
    out = Pull(10);
    EXPECT_EQ(out[0], 32767);
}

TEST_F(AudioTest, OneShotsEndPausedVoicesHoldAndLoopsWrap) {
    Mixer& m = Audio::GetMixer();
    const int shot = m.Play(Constant(0.5f, 100), 1.0f);
    const int loop = m.Play(Constant(0.1f, 30), 1.0f, 1.0f, true);
    m.SetPaused(true);
    // 500 frames is five times the length of the one-shot. It still counts as playing afterwards,
    // so a pause freezes positions and does not merely mute.
    EXPECT_EQ(Rms(Pull(500)), 0.0f);
    EXPECT_TRUE(m.IsPlaying(shot));
    m.SetPaused(false);
    std::vector<int16_t> out = Pull(150, 1);
    // Frame 99 is the last one holding both voices, 0.5 + 0.1. By frame 120 only the loop is left,
    // and its 30 samples have wrapped four times.
    EXPECT_EQ(out[99], std::lround(0.6f * 32767.0f));
    EXPECT_EQ(out[120], std::lround(0.1f * 32767.0f));
    EXPECT_FALSE(m.IsPlaying(shot));
    EXPECT_TRUE(m.IsPlaying(loop));
    m.Stop(loop);
    EXPECT_EQ(m.ActiveVoices(), 0);
}

TEST_F(AudioTest, AFullMixerReplacesTheOldestOneShotButNeverTheMusic) {
    Mixer& m = Audio::GetMixer();
    // The loop is started first, making it the oldest voice of all; a rule that looked at age
    // alone would drop it.
    const int music = m.Play(Constant(0.01f, 1000), 1.0f, 1.0f, true);
    std::vector<int> ids;
    // With the loop this asks for one voice more than the mixer holds, so exactly one one-shot has
    // to give way.
    for (int i = 0; i < Mixer::kMaxVoices; ++i) ids.push_back(m.Play(Constant(0.01f, 1000), 1.0f));
    EXPECT_EQ(m.ActiveVoices(), Mixer::kMaxVoices);
    EXPECT_TRUE(m.IsPlaying(music));
    EXPECT_FALSE(m.IsPlaying(ids[0]));  // the first one-shot made room for the last
    EXPECT_TRUE(m.IsPlaying(ids[1]));
    EXPECT_TRUE(m.IsPlaying(ids.back()));
}

TEST_F(AudioTest, ADeviceAtAnotherRateResamples) {
    Mixer& m = Audio::GetMixer();
    m.SetOutputRate(kRate / 2);  // each output frame advances two rendered samples
    const int id = m.Play(Constant(0.5f, 200), 1.0f);
    // 99 frames use 198 of the 200 samples, so the voice is still alive; two more frames carry it
    // past the end.
    Pull(99, 1);
    EXPECT_TRUE(m.IsPlaying(id));
    Pull(2, 1);
    EXPECT_FALSE(m.IsPlaying(id));
    // The mixer is shared through Audio, so the rate is put back for the tests that follow.
    m.SetOutputRate(kRate);
}

TEST_F(AudioTest, NamedSoundsRespectTheirCooldownAndUnknownNamesAreReportedOnce) {
    Audio::Register("Step", Constant(0.2f, 5000), 0.25f);
    engine::Log::StartRecording();
    Audio::Play("Step");
    Audio::Play("Step");  // same instant: inside the cooldown
    // Exactly the cooldown later, which already counts as over. Moving the clock pulls no audio,
    // so the first voice is still playing and the count below is two.
    engine::Time::time = 0.25f;
    Audio::Play("Step");
    EXPECT_EQ(Audio::GetMixer().ActiveVoices(), 2);
    Audio::Play("Nope");
    Audio::Play("Nope");
    // Requests are recorded even when the cooldown swallows them: three calls, two voices.
    EXPECT_EQ(std::count(Audio::Recorded().begin(), Audio::Recorded().end(), "Step"), 3);
    EXPECT_EQ(std::count_if(engine::Log::Recorded().begin(), engine::Log::Recorded().end(),
                            [](const std::string& l) { return l.find("Nope") != std::string::npos; }),
              1);
    engine::Log::ClearRecorded();
}

TEST_F(AudioTest, MusicLoopsAndTheSameTuneAgainDoesNotRestartIt) {
    Audio::Register("Tune", Constant(0.1f, 50));
    Audio::Register("Other", Constant(0.2f, 50));
    Audio::PlayMusic("Tune");
    // 80 frames run past the 50-sample buffer, so a tune that did not loop would be gone by now.
    Pull(80);
    Audio::PlayMusic("Tune");
    EXPECT_EQ(Audio::GetMixer().ActiveVoices(), 1);
    EXPECT_EQ(Audio::CurrentMusic(), "Tune");
    Audio::PlayMusic("Other");
    EXPECT_EQ(Audio::GetMixer().ActiveVoices(), 1);
    // Only the new tune's level is heard, so the change is immediate, with no overlap or fade.
    EXPECT_EQ(Pull(1, 1)[0], std::lround(0.2f * 32767.0f));
    Audio::StopMusic();
    EXPECT_EQ(Audio::GetMixer().ActiveVoices(), 0);
    EXPECT_EQ(Audio::CurrentMusic(), "");
}

TEST_F(AudioTest, ASoundAssetRendersAtLoadAndAMusicLoopFillsItsBars) {
    auto& assets = engine::Assets::Get();
    assets.Reset();
    assets.AddAssetJson(engine::json::parse(R"({"type": "Sound", "name": "Pluck",
        "synth": {"waveform": "Triangle", "frequency": 330, "duration": 0.1, "release": 0.1}})"));
    assets.AddAssetJson(engine::json::parse(R"({"type": "MusicLoop", "name": "Loop", "bpm": 120, "tracks": [
        {"instrument": "Pluck", "notes": [{"semitone": 0, "beats": 1}, {"beats": 1, "velocity": 0}]},
        {"instrument": "Pluck", "notes": [{"semitone": 7, "beats": 4}]}]})"));
    EXPECT_TRUE(assets.problems().empty()) << (assets.problems().empty() ? "" : assets.problems().front());
    EXPECT_TRUE(Audio::Has("Pluck"));
    ASSERT_TRUE(Audio::Has("Loop"));
    // Resetting Audio must keep sounds that belong to loaded assets; those go away with
    // Assets::Reset(), as the end of the test checks.
    Audio::Reset();
    EXPECT_TRUE(Audio::Has("Pluck")) << "a sound lives as long as its asset";
    const auto* loop = assets.Get<engine::MusicLoop>("Loop");
    const std::vector<float> s = engine::RenderMusic(*loop, kRate);
    // The longest track sets the length: 4 beats of 0.5 s each are 2 s.
    EXPECT_EQ(s.size(), static_cast<size_t>(2 * kRate));  // 4 beats at 120 bpm
    // The two-beat track repeats: its note sounds again at beat 2 (1 s).
    EXPECT_GT(Peak(s, kRate + 2000, kRate + 4000), Peak(s, kRate - 4000, kRate - 2000));

    // A frequency of zero is refused, and the problem text must name the field so that the author
    // of the data can find it.
    assets.AddAssetJson(engine::json::parse(R"({"type": "Sound", "name": "Bad", "synth": {"frequency": 0}})"),
                        "bad.json");
    ASSERT_FALSE(assets.problems().empty());
    EXPECT_NE(assets.problems().back().find("frequency"), std::string::npos) << assets.problems().back();
    assets.Reset();
    EXPECT_FALSE(Audio::Has("Pluck"));
    EXPECT_FALSE(Audio::Has("Loop"));
}

TEST_F(AudioTest, EveryShippedSoundRendersAudibleAndFitsFullScale) {
    auto& assets = engine::Assets::Get();
    assets.Reset();
    // A path from the source directory makes the test independent of the directory it is run from.
    assets.SetRoot(std::string(LL_SOURCE_DIR) + "/assets");
    assets.LoadDataAssets();
    const auto sounds = assets.All<engine::Sound>();
    ASSERT_FALSE(sounds.empty());
    for (const engine::Sound* s : sounds) {
        // Each sound is rendered directly, without the mixer, whose clipping would hide a peak
        // above 1.
        const std::vector<float> v = engine::RenderSynth(s->synth, kRate);
        const float peak = Peak(v, 0, v.size());
        EXPECT_GT(peak, 0.02f) << s->name() << " is inaudible";
        EXPECT_LE(peak, 1.0f) << s->name() << " clips on its own";
    }
    for (const engine::MusicLoop* m : assets.All<engine::MusicLoop>()) {
        const std::vector<float> v = engine::RenderMusic(*m, kRate);
        EXPECT_GT(v.size(), static_cast<size_t>(kRate)) << m->name();
        EXPECT_LE(Peak(v, 0, v.size()), 1.0f) << m->name() << " clips";
    }
    assets.Reset();
    // Assets is one shared instance, so the root is set back to the relative path for later tests.
    assets.SetRoot("assets");
}

}  // namespace
}  // namespace audiotest
