#pragma once
// Base of everything that can be destroyed (scene objects, components) and the handle type
// through which the game refers to them. A handle never dangles: once its object is freed,
// it reads as missing.
#include <cstdint>
#include <memory>
#include <string>
#include "engine/core/Assert.h"

namespace engine {

class Object;

namespace detail {
// Shared between an object and every handle to it; cleared when the object is freed.
struct Life {
    Object* object = nullptr;
};
}  // namespace detail

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Unique per process, in creation order; used to sort callbacks deterministically.
    uint64_t id() const { return id_; }
    const std::shared_ptr<detail::Life>& life() const { return life_; }

private:
    std::shared_ptr<detail::Life> life_;
    uint64_t id_;
};

// A weak handle to an Object of type T. Reads as null once the object is freed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : life_(object ? static_cast<const Object*>(object)->life() : nullptr) {}
    Ref(T& object) : Ref(&object) {}
    template <class U>
    requires std::is_base_of_v<T, U> Ref(const Ref<U>& other) : life_(other.lifeToken()) {}

    T* get() const { return life_ && life_->object ? static_cast<T*>(life_->object) : nullptr; }
    // Dereferencing a missing handle is a fault of the caller: test the handle (or use get())
    // wherever the object may be gone.
    T* operator->() const {
        T* object = get();
        LL_ASSERT(object, "dereferenced a missing handle");
        return object;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* o) const { return get() == o; }
    void reset() { life_.reset(); }
    const std::shared_ptr<detail::Life>& lifeToken() const { return life_; }

    // Re-targets a handle held through a base-class reference (used by template cloning).
    static Ref FromLife(std::shared_ptr<detail::Life> life) {
        Ref r;
        r.life_ = std::move(life);
        return r;
    }

private:
    std::shared_ptr<detail::Life> life_;
};

// True when the handle's object has been freed, or the handle never held one.
template <class T>
bool IsMissing(const Ref<T>& r) {
    return !r;
}

}  // namespace engine
