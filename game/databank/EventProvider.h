#pragma once
// Process-wide notification registries: a name maps to the callbacks registered under it, each
// callback once, called in registration order. `EventProvider` holds parameterless callbacks;
// `EventProviderTyped<T>` (one per argument type) holds callbacks taking a T. Value assets and
// event assets of the same T share one registry, so a typed event and a value of the same name
// reach the same callbacks.
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>
#include "game/databank/Callback.h"

namespace game {

template <class... Args>
class CallbackRegistry {
public:
    using Cb = Callback<Args...>;

    // Adds `callback` under `name` unless a callback of the same identity is already there.
    void Register(const std::string& name, const Cb& callback) {
        if (!callback) return;
        auto& list = map_[name];
        Prune(list);
        for (const Cb& c : list)
            if (c.SameAs(callback)) return;
        list.push_back(callback);
    }

    // Removes the callback of that identity; an unknown name or callback is ignored.
    void Unregister(const std::string& name, const Cb& callback) {
        auto it = map_.find(name);
        if (it == map_.end()) return;
        auto& list = it->second;
        list.erase(std::remove_if(list.begin(), list.end(), [&](const Cb& c) { return c.SameAs(callback); }),
                   list.end());
    }

    // Calls every callback of `name` once, in registration order. The list is copied first:
    // a callback may register or unregister others while the walk goes on.
    void Invoke(const std::string& name, Args... args) {
        auto it = map_.find(name);
        if (it == map_.end() || it->second.empty()) return;
        const std::vector<Cb> snapshot = it->second;
        for (const Cb& c : snapshot) c(args...);
        // Callbacks may have erased the entry; look it up again before pruning.
        if (auto again = map_.find(name); again != map_.end()) Prune(again->second);
    }

    // Live callbacks under `name` (tests and diagnostics).
    size_t Count(const std::string& name) const {
        auto it = map_.find(name);
        if (it == map_.end()) return 0;
        return static_cast<size_t>(
            std::count_if(it->second.begin(), it->second.end(), [](const Cb& c) { return c.alive(); }));
    }

    void Clear() { map_.clear(); }

private:
    // Callbacks of freed objects can never run again; dropping them also frees their identity.
    static void Prune(std::vector<Cb>& list) {
        list.erase(std::remove_if(list.begin(), list.end(), [](const Cb& c) { return !c.alive(); }),
                   list.end());
    }

    std::unordered_map<std::string, std::vector<Cb>> map_;
};

namespace detail {
// Every registry ever used, so tests can start from empty ones.
void AddRegistryReset(void (*reset)());
}  // namespace detail

class EventProvider {
public:
    static void RegisterEvent(const std::string& name, const Callback<>& callback) {
        Registry().Register(name, callback);
    }
    static void UnregisterEvent(const std::string& name, const Callback<>& callback) {
        Registry().Unregister(name, callback);
    }
    static void Invoke(const std::string& name) { Registry().Invoke(name); }
    static size_t Count(const std::string& name) { return Registry().Count(name); }

    // Forgets every parameterless registration (tests).
    static void Reset() { Registry().Clear(); }
    // Forgets the registrations of every registry, typed ones included (tests).
    static void ResetAll();

private:
    static CallbackRegistry<>& Registry();
};

template <class T>
class EventProviderTyped {
public:
    using Cb = Callback<const T&>;
    static void RegisterEvent(const std::string& name, const Cb& callback) {
        Registry().Register(name, callback);
    }
    static void UnregisterEvent(const std::string& name, const Cb& callback) {
        Registry().Unregister(name, callback);
    }
    static void Invoke(const std::string& name, const T& value) { Registry().Invoke(name, value); }
    static size_t Count(const std::string& name) { return Registry().Count(name); }
    static void Reset() { Registry().Clear(); }

private:
    static CallbackRegistry<const T&>& Registry() {
        static CallbackRegistry<const T&>* registry = [] {
            detail::AddRegistryReset(&EventProviderTyped::Reset);
            return new CallbackRegistry<const T&>();  // lives for the whole run
        }();
        return *registry;
    }
};

}  // namespace game
