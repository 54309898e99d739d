#pragma once
// A callback with an identity: (function, bound object). Two callbacks made from the same
// member function on the same object are the same callback, so registering one twice keeps one.
// A callback bound to an engine object carries the object's liveness and is never called once
// the object is freed.
#include <type_traits>
#include "engine/core/Object.h"

namespace game {

template <class... Args>
class Callback {
public:
    Callback() = default;

    // `Method` of `object`, e.g. Callback<>::Bind<&EventListener::Raise>(*this).
    template <auto Method, class C>
    static Callback Bind(C& object) {
        Callback c;
        c.thunk_ = &CallMember<Method, C>;
        c.object_ = static_cast<void*>(&object);
        if constexpr (std::is_base_of_v<engine::Object, C>) {
            c.owner_ = engine::Ref<engine::Object>(static_cast<engine::Object*>(&object));
            c.tracked_ = true;
        }
        return c;
    }

    // A free function.
    template <void (*Fn)(Args...)>
    static Callback Function() {
        Callback c;
        c.thunk_ = &CallFree<Fn>;
        return c;
    }

    // Same function on the same (still the same) object.
    bool SameAs(const Callback& o) const {
        return thunk_ == o.thunk_ && object_ == o.object_ && tracked_ == o.tracked_ &&
               owner_.lifeToken() == o.owner_.lifeToken();
    }
    // False once the bound engine object is freed.
    bool alive() const { return thunk_ && (!tracked_ || static_cast<bool>(owner_)); }
    explicit operator bool() const { return thunk_ != nullptr; }

    void operator()(Args... args) const {
        if (alive()) thunk_(object_, args...);
    }

private:
    using Thunk = void (*)(void*, Args...);
    template <auto Method, class C>
    static void CallMember(void* o, Args... args) {
        (static_cast<C*>(o)->*Method)(args...);
    }
    template <void (*Fn)(Args...)>
    static void CallFree(void*, Args... args) {
        Fn(args...);
    }

    Thunk thunk_ = nullptr;
    void* object_ = nullptr;
    engine::Ref<engine::Object> owner_;
    bool tracked_ = false;
};

}  // namespace game
