#pragma once

namespace Sync {

// Bounds a queue once its owner gives it a maximum; without one every call is free.
class Semaphore {
public:
    Semaphore() = default;
    ~Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Only the first non-zero maximum counts.
    void setMax(int n);
    void acquire();
    void release(int n);

    bool hasHandle() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace Sync
