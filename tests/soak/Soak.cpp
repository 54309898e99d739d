// soak: random play on every catalogued room, headless, in whatever build it is compiled in.
//
// Each room is played for a fixed number of frames by a random player: lassos, drags and taps
// of the first finger, now and then a second finger, restarts (R) and idle spells. Under the
// sanitizers any report ends the process with an error; in a plain build the resident memory
// is compared between two passes over every room (--max-growth-mb), since a leak grows with
// every room played while the first pass's caches and pools do not.
//
//   soak [--frames N] [--seed S] [--passes P] [--max-growth-mb M] [--assets DIR]
#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include "app/GameSession.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/GraphicsContext.h"
#include "game/levels/LevelsBank.h"

namespace {

using engine::Input;
using engine::InputFrame;
using engine::Touch;
using engine::TouchPhase;
using engine::Vec2;

constexpr int kWidth = 1080, kHeight = 1920;

double ResidentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// A random player: one gesture at a time, each a list of finger-0 positions, with an optional
// second finger held down part of the way.
class RandomPlayer {
public:
    explicit RandomPlayer(uint32_t seed) : rng_(seed) {}

    InputFrame Next() {
        if (step_ >= path_.size()) Plan();
        InputFrame f;
        const bool down = step_ < path_.size() && !idle_;
        Finger(f, 0, down, down ? path_[step_] : last_[0]);
        const bool second = down && step_ >= secondFrom_ && step_ < secondTo_;
        Finger(f, 1, second, second ? Vec2{kWidth - path_[step_].x, kHeight - path_[step_].y} : last_[1]);
        f.mousePosition = last_[0];
        if (restart_ && step_ == 0) f.keysDown.push_back(engine::Key::R);
        ++step_;
        return f;
    }

private:
    float Uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng_); }
    int Int(int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng_); }
    Vec2 Point() { return {Uniform(0.f, kWidth), Uniform(0.f, kHeight)}; }

    void Plan() {
        path_.clear();
        step_ = 0;
        idle_ = false;
        restart_ = false;
        secondFrom_ = secondTo_ = 0;
        const int kind = Int(0, 99);
        if (kind < 35) {  // a lasso: a loop around a point, closed or nearly
            const Vec2 c = Point();
            const float r = Uniform(40.f, 500.f), turns = Uniform(0.8f, 1.2f);
            const int n = Int(20, 90);
            for (int i = 0; i <= n; ++i) {
                const float a = 6.2831853f * turns * static_cast<float>(i) / static_cast<float>(n);
                path_.push_back(c + r * Vec2{std::cos(a), std::sin(a)});
            }
        } else if (kind < 70) {  // a drag through a few points
            Vec2 p = Point();
            for (int leg = Int(1, 4); leg > 0; --leg) {
                const Vec2 q = Point();
                const int n = Int(5, 60);
                for (int i = 0; i < n; ++i) path_.push_back(p + (q - p) * (static_cast<float>(i) / n));
                p = q;
            }
        } else if (kind < 88) {  // a tap
            const Vec2 p = Point();
            for (int i = Int(1, 4); i > 0; --i) path_.push_back(p);
        } else if (kind < 91) {  // restart
            restart_ = true;
            idle_ = true;
            path_.assign(static_cast<size_t>(Int(1, 30)), last_[0]);
        } else {  // hands off
            idle_ = true;
            path_.assign(static_cast<size_t>(Int(1, 90)), last_[0]);
        }
        // Now and then a second finger lands during the gesture.
        if (!idle_ && Int(0, 9) == 0) {
            secondFrom_ = static_cast<size_t>(Int(0, static_cast<int>(path_.size()) - 1));
            secondTo_ = secondFrom_ + static_cast<size_t>(Int(1, 40));
        }
    }

    // Finger `id` this frame: Began, Moved/Stationary while down, Ended once after lifting.
    void Finger(InputFrame& f, int id, bool down, Vec2 pos) {
        if (down) {
            Touch t;
            t.fingerId = id;
            t.phase = isDown_[id] ? (pos == last_[id] ? TouchPhase::Stationary : TouchPhase::Moved)
                                  : TouchPhase::Began;
            t.position = pos;
            t.deltaPosition = isDown_[id] ? pos - last_[id] : Vec2{0.f};
            f.touches.push_back(t);
        } else if (isDown_[id]) {
            Touch t;
            t.fingerId = id;
            t.phase = TouchPhase::Ended;
            t.position = last_[id];
            f.touches.push_back(t);
        }
        isDown_[id] = down;
        last_[id] = pos;
    }

    std::mt19937 rng_;
    std::vector<Vec2> path_;
    size_t step_ = 0, secondFrom_ = 0, secondTo_ = 0;
    bool idle_ = false, restart_ = false;
    bool isDown_[2] = {false, false};
    Vec2 last_[2] = {Vec2{kWidth / 2.f, kHeight / 2.f}, Vec2{0.f}};
};

struct Options {
    int frames = 1200;
    uint32_t seed = 1;
    int passes = 1;
    double maxGrowthMb = 0;  // 0: memory is not judged
    std::string assets = app::DefaultAssetsDir();
};

bool ParseArgs(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--frames" && hasValue)
            o.frames = std::atoi(argv[++i]);
        else if (a == "--seed" && hasValue)
            o.seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        else if (a == "--passes" && hasValue)
            o.passes = std::atoi(argv[++i]);
        else if (a == "--max-growth-mb" && hasValue)
            o.maxGrowthMb = std::atof(argv[++i]);
        else if (a == "--assets" && hasValue)
            o.assets = argv[++i];
        else {
            std::fprintf(stderr, "soak: unknown argument %s\n", a.c_str());
            return false;
        }
    }
    if (o.frames <= 0 || o.passes <= 0) {
        std::fprintf(stderr, "soak: --frames and --passes must be positive\n");
        return false;
    }
    if (o.maxGrowthMb > 0 && o.passes < 2) o.passes = 2;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseArgs(argc, argv, o)) return 2;
    const auto dataDir =
        std::filesystem::temp_directory_path() / ("lootloop-soak-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dataDir);
    engine::GraphicsContext::Set(false, false, kWidth, kHeight, 1.f);
    Input::SetScreenSize(kWidth, kHeight);

    app::GameOptions g;
    g.assetsDir = o.assets;
    g.dataDir = dataDir.string();
    g.quiet = true;
    int rooms = 0;
    {
        std::string error;
        g.level = game::LevelsBank::kTutorialIndex;
        auto probe = app::GameSession::Create(g, error);
        auto* bank = engine::Assets::Get().Get<game::LevelsBank>("LevelsBank");
        if (!probe || !bank) {
            std::fprintf(stderr, "soak: the game does not start: %s\n", error.c_str());
            return 1;
        }
        rooms = bank->GetTotalLevelsCount();
        probe->Shutdown();
    }

    RandomPlayer player(o.seed);
    double afterFirstPass = 0;
    long long frames = 0;
    for (int pass = 0; pass < o.passes; ++pass) {
        for (int level = game::LevelsBank::kTutorialIndex; level < rooms; ++level) {
            std::string error;
            g.level = level;
            g.seed = o.seed + static_cast<uint32_t>(level + 1);
            Input::Reset();
            Input::SetScreenSize(kWidth, kHeight);
            Input::SetScriptedOnly(true);
            auto session = app::GameSession::Create(g, error);
            if (!session) {
                std::fprintf(stderr, "soak: room %d does not start: %s\n", level, error.c_str());
                return 1;
            }
            session->beforeFrame = [&](int64_t) { Input::PushScriptedFrame(player.Next()); };
            for (int i = 0; i < o.frames; ++i, ++frames)
                if (!session->Frame(g.fixedDelta)) break;
            session->Shutdown();
        }
        const double mb = ResidentMb();
        std::printf("soak: pass %d: %d rooms, %lld frames so far, resident %.1f MB\n", pass + 1, rooms + 1,
                    frames, mb);
        if (pass == 0) afterFirstPass = mb;
    }
    Input::SetScriptedOnly(false);
    // What the random player got up to, from the progression events the rooms sent.
    std::ifstream events(dataDir / "analytics.jsonl");
    int starts = 0, wins = 0, fails = 0;
    for (std::string line; std::getline(events, line);) {
        starts += line.find("Level_Start_") != std::string::npos;
        wins += line.find("Level_Win_") != std::string::npos;
        fails += line.find("Level_Fail_") != std::string::npos;
    }
    std::printf("soak: %d level starts, %d wins, %d failures\n", starts, wins, fails);
    std::filesystem::remove_all(dataDir);
    if (o.maxGrowthMb > 0) {
        const double growth = ResidentMb() - afterFirstPass;
        std::printf("soak: memory grew %.1f MB after the first pass (at most %.1f)\n", growth, o.maxGrowthMb);
        if (growth > o.maxGrowthMb) {
            std::fprintf(stderr, "soak: memory grows while playing: %.1f MB more than after the first pass\n",
                         growth);
            return 1;
        }
    }
    return 0;
}
