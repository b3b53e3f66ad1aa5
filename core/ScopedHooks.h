#pragma once

#include <utility>

namespace System {

// Swaps a folder's hooks for the life of a scope and puts the previous ones
// back, also while unwinding, so that a failing test leaves no stray hook behind.
template <class T>
class ScopedHooks {
public:
    // Starts from empty hooks: whatever the test does not fill answers as if unset.
    explicit ScopedHooks(T& slot) : ScopedHooks(slot, T{}) {}
    ScopedHooks(T& slot, T replacement) : slot_(slot), saved_(std::exchange(slot, std::move(replacement))) {}
    ~ScopedHooks() { slot_ = std::move(saved_); }
    ScopedHooks(const ScopedHooks&) = delete;
    ScopedHooks& operator=(const ScopedHooks&) = delete;

    T& operator*() const { return slot_; }
    T* operator->() const { return &slot_; }

private:
    T& slot_;
    T saved_;
};

}  // namespace System
