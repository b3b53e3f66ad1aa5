#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <typeinfo>

namespace System {

// Qualified name of a type as the error texts print it ("Component::EditComponent").
std::string typeDisplayName(const char* mangled);

// Raises the failure of recreateInstance on a type without an instance.
[[noreturn]] void throwSingletonNotCreated(const std::string& place);

// Owner of the one instance of a long-lived service. A holder acquires on
// construction and releases on destruction, so holders kept on one stack
// release their services in reverse order, also while unwinding.
template <class T>
class Singleton {
public:
    Singleton() { acquire(); }
    ~Singleton() { release(); }
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

    // Holders are made and released on one thread; other threads only read.
    static void acquire()
    {
        if (instance_.load(std::memory_order_acquire) == nullptr) {
            // A throwing constructor frees the storage and leaves the count alone.
            instance_.store(new T(), std::memory_order_release);
        }
        count_.fetch_add(1, std::memory_order_acq_rel);
    }

    static void release()
    {
        const std::int32_t before = count_.fetch_sub(1, std::memory_order_acq_rel);
        if (before == 1) {
            if (T* gone = instance_.exchange(nullptr, std::memory_order_acq_rel)) {
                delete gone;
            }
        }
    }

    static T* getInstance() { return instance_.load(std::memory_order_acquire); }
    static std::int32_t getCount() { return count_.load(std::memory_order_acquire); }

    // Panels rebuild their window this way; the count stays as it is.
    static void recreateInstance(bool visible)
    {
        if (instance_.load(std::memory_order_acquire) == nullptr) {
            throwSingletonNotCreated("System::Singleton<class " + typeDisplayName(typeid(T).name())
                                     + ">::recreateInstance");
        }
        delete instance_.load(std::memory_order_acquire);
        instance_.store(nullptr, std::memory_order_release);
        T* fresh = new T();
        instance_.store(fresh, std::memory_order_release);
        fresh->setVisible(visible);
    }

private:
    // Worker threads read the instance while the holders live.
    inline static std::atomic<T*> instance_{nullptr};
    inline static std::atomic<std::int32_t> count_{0};
};

}  // namespace System
