/*
 * Compares snapshots of a folder's .json files and, when they differ, lets a child process judge
 * the folder before the running game reads it. BeforeFrame drives this: it takes the changes from
 * the snapshot and hands them to Answer, which runs the check and then either reloads the session
 * or shows the problems on its scene. The snapshot moves on before the verdict is known, so a
 * broken folder is not checked again until another file changes. The calling frame waits while the
 * child runs.
 */
#include "app/AssetWatch.h"

#include <fcntl.h>
#include <imgui.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>
#include "app/GameSession.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/Renderer.h"

namespace app {

namespace fs = std::filesystem;

// ---- The folder ----

FolderSnapshot::FolderSnapshot(std::string root) : root_(std::move(root)) {
    seen_ = Scan();
}

std::map<std::string, FolderSnapshot::Stamp> FolderSnapshot::Scan() const {
    std::map<std::string, Stamp> out;
    std::error_code ec;
    // The error_code forms of the constructor and of increment end the walk instead of throwing,
    // so a missing folder gives an empty map.
    for (auto it = fs::recursive_directory_iterator(root_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Each file has its own error code: one that cannot be read is left out, while the walk
        // itself stops only on ec.
        std::error_code fe;
        if (!it->is_regular_file(fe) || it->path().extension() != ".json") continue;
        Stamp s;
        s.time = it->last_write_time(fe);
        s.size = it->file_size(fe);
        if (!fe) out[it->path().string()] = s;
    }
    return out;
}

std::vector<std::string> FolderSnapshot::Changes() {
    std::map<std::string, Stamp> now = Scan();
    std::vector<std::string> changed;
    // Added or altered files. The size is compared too, so a save that keeps the time stamp but
    // changes the length still shows.
    for (const auto& [path, stamp] : now)
        if (auto it = seen_.find(path); it == seen_.end() || it->second != stamp) changed.push_back(path);
    // Removed files can only be found from the old side. No path comes out of both loops, so the
    // list has no duplicates.
    for (const auto& [path, stamp] : seen_)
        if (!now.count(path)) changed.push_back(path);
    std::sort(changed.begin(), changed.end());
    // The new state is the base of the next call, so a change is reported once, and LatestChange
    // reads the new times.
    seen_ = std::move(now);
    return changed;
}

fs::file_time_type FolderSnapshot::LatestChange(const std::vector<std::string>& files) const {
    // min() is also the answer when none of the files is left, as after a deletion; Answer tests
    // for it.
    fs::file_time_type latest = fs::file_time_type::min();
    for (const std::string& f : files)
        if (auto it = seen_.find(f); it != seen_.end()) latest = std::max(latest, it->second.time);
    return latest;
}

// ---- The check, in a child process ----

CheckResult CheckInChildProcess(const std::string& assetsDir) {
    CheckResult result;
    std::error_code ec;
    const std::string self = fs::read_symlink("/proc/self/exe", ec).string();
    int out[2];
    if (ec || ::pipe(out) != 0) {
        result.problems.push_back("cannot start the check: " + (ec ? ec.message() : std::strerror(errno)));
        return result;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(out[0]);
        ::close(out[1]);
        result.problems.push_back(std::string("cannot start the check: ") + std::strerror(errno));
        return result;
    }
    if (pid == 0) {
        // The child: its output into the pipe, no shell between (the folder's name is data).
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(out[1], STDERR_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        const char* argv[] = {self.c_str(), "--check",         "--no-script-check",
                              "--assets",   assetsDir.c_str(), nullptr};
        ::execv(self.c_str(), const_cast<char* const*>(argv));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string text;
    char buf[4096];
    // The pipe is read to its end before waitpid: a child with more output than the pipe holds
    // would block on its write while the parent blocked on the child. The end is only seen because
    // the parent closed its own write end first.
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        text.append(buf, static_cast<size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // 127 is the child's exit code when execv fails; a child ended by a signal does not count as
    // run either.
    result.ran = WIFEXITED(status) && WEXITSTATUS(status) != 127;
    if (!result.ran) {
        result.problems.push_back("the check did not run (" + self + ")");
        return result;
    }
    if (WEXITSTATUS(status) == 0) return result;
    // One problem a line; the closing count is not one.
    std::istringstream in(text);
    // For example "3 problem(s) found" is dropped, as is a line that starts with '['; the other
    // non-empty lines are kept whole.
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line.find(" problem(s) found") == std::string::npos && line[0] != '[')
            result.problems.push_back(line);
    // A failed check must leave at least one problem, because Answer takes an empty list as leave
    // to reload.
    if (result.problems.empty()) result.problems.push_back("the check failed: " + text);
    return result;
}

// ---- On screen ----

void WatchProblemsOverlay::OnGUI() {
    if (problems.empty() || !ImGui::GetCurrentContext()) return;
    const float w = static_cast<float>(engine::GraphicsContext::width());
    const float h = static_cast<float>(engine::GraphicsContext::height());
    // Under the HUD band, as tall as the problems need (up to half the screen): the room stays
    // in sight while it is being mended.
    ImGui::SetNextWindowPos(ImVec2(w * 0.03f, h * 0.11f), ImGuiCond_Always);
    ImGui::SetNextWindowSizeConstraints(ImVec2(w * 0.94f, 0.f), ImVec2(w * 0.94f, h * 0.5f));
    ImGui::SetNextWindowBgAlpha(0.85f);
    if (ImGui::Begin("Asset problems: save a fix to reload", nullptr,
                     ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                         ImGuiWindowFlags_AlwaysAutoResize)) {
        for (const std::string& p : problems) {
            ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(255, 140, 120, 255));
            // The text goes through "%s" so that a percent sign in a problem is not read as a
            // format.
            ImGui::TextWrapped("%s", p.c_str());
            ImGui::PopStyleColor();
        }
    }
    // Dear ImGui wants End after Begin even when Begin returned false, so it stays outside the if.
    ImGui::End();
}

LL_REGISTER_TYPE(WatchProblemsOverlay, "WatchProblemsOverlay") {
    t.Base<engine::Component>();
    t.State("problems", &WatchProblemsOverlay::problems, "what the last check of the assets found");
}

void ShowWatchProblems(GameSession& session, const std::vector<std::string>& problems) {
    engine::Scene& scene = session.scene();
    // An empty scene (broken at the start) has no renderer yet, and so no overlay pass.
    scene.GetSystem<engine::Renderer>();
    // The holder is looked up first, so repeated failures replace the list in one overlay. It
    // belongs to the scene and goes away with it on a reload.
    engine::GameObject* holder = scene.Find("WatchProblems");
    if (!holder) holder = &scene.CreateGameObject("WatchProblems");
    auto* overlay = holder->GetComponent<WatchProblemsOverlay>();
    if (!overlay) overlay = holder->AddComponent<WatchProblemsOverlay>();
    overlay->problems = problems;
}

// ---- The loop ----

AssetWatcher::AssetWatcher(std::string assetsDir)
    : assetsDir_(std::move(assetsDir)), snapshot_(assetsDir_), lastPoll_(std::chrono::steady_clock::now()) {
    engine::Log::Info("watch: reloading the room whenever a file under " + assetsDir_ + " is saved");
}

void AssetWatcher::BeforeFrame(GameSession& session) {
    const auto now = std::chrono::steady_clock::now();
    if (std::chrono::duration<float>(now - lastPoll_).count() < kPollSeconds) return;
    const std::vector<std::string> changed = snapshot_.Changes();
    if (!changed.empty()) Answer(session, changed);
    // The clock is read again because the answer may take longer than kPollSeconds; with the
    // earlier time the next frame would poll at once.
    lastPoll_ = std::chrono::steady_clock::now();
    lastPollFrame_ = session.frames();
}

void AssetWatcher::Answer(GameSession& session, const std::vector<std::string>& changed) {
    // Must come after Changes(), which has already stored the new stamps. The list is not empty
    // here, so front() below is valid.
    const fs::file_time_type saved = snapshot_.LatestChange(changed);
    std::string what = changed.front();
    if (changed.size() > 1) what += " and " + std::to_string(changed.size() - 1) + " more";
    const CheckResult check = CheckInChildProcess(assetsDir_);
    if (!check.problems.empty()) {
        engine::Log::Error("watch: " + what + " changed; the assets have " +
                           std::to_string(check.problems.size()) + " problem(s), the room is not reloaded:");
        for (const std::string& p : check.problems) engine::Log::Error("watch: " + p);
        ShowWatchProblems(session, check.problems);
        return;
    }
    std::string error;
    if (!session.ReloadAssets(error)) {
        engine::Log::Error("watch: " + error);
        // ReloadAssets has put an empty scene in place by now, so the overlay is made on that one.
        ShowWatchProblems(session, {error});
        return;
    }
    // From the save to the rebuilt scene: the frames the game ran meanwhile (at most those since
    // the last poll that saw nothing), and the time.
    const int64_t frames = session.frames() - lastPollFrame_;
    std::string after;
    if (saved != fs::file_time_type::min()) {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(fs::file_time_type::clock::now() - saved);
        after = ", " + std::to_string(ms.count()) + " ms after the save";
    }
    engine::Log::Info("watch: reloaded after " + what + " changed (" + std::to_string(frames) + " frames" +
                      after + ")");
}

}  // namespace app
