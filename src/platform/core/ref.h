// Weak handles to scene objects and components. A handle never keeps its target alive and reads as
// null as soon as the target is destroyed (not only when it is freed at the end of the frame), so
// "refers to a live object" is simply `if (ref)`.
#pragma once

#include <memory>

namespace engine {

// Base of everything a handle can point at: carries the destroyed mark.
class Lifetime {
  public:
    bool isDestroyed() const { return destroyed_; }

  protected:
    Lifetime() = default;
    ~Lifetime() = default;
    void markDestroyed() { destroyed_ = true; }

  private:
    bool destroyed_ = false;
};

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT: null converts implicitly, as for a pointer
    Ref(const std::shared_ptr<T>& target) : ptr_(target), raw_(target.get()) {}  // NOLINT
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other)  // NOLINT
    {
        const std::shared_ptr<U> p = other.weak().lock();
        ptr_ = p;
        raw_ = p.get();
    }

    // The target, or null when there is none or it has been destroyed. The pointer stays valid for
    // the rest of the current frame, never longer: do not keep it.
    // Objects live and die on the game's one thread, so a target not yet freed can be read through
    // the plain pointer; locking the weak pointer instead cost two atomic operations a look-up.
    T* get() const {
        if (!raw_ || ptr_.expired() || raw_->isDestroyed()) return nullptr;
        return raw_;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() {
        ptr_.reset();
        raw_ = nullptr;
    }

    const std::weak_ptr<T>& weak() const { return ptr_; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

  private:
    std::weak_ptr<T> ptr_;
    T* raw_ = nullptr;  // what ptr_ points at, read only while ptr_ has not expired
};

}  // namespace engine
