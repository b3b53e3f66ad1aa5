#pragma once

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

    static void acquire()
    {
        if (instance_ == nullptr) {
            // A throwing constructor frees the storage and leaves the count alone.
            instance_ = new T();
        }
        ++count_;
    }

    static void release()
    {
        const std::int32_t before = count_--;
        if (before == 1 && instance_ != nullptr) {
            T* gone = instance_;
            instance_ = nullptr;
            delete gone;
        }
    }

    static T* getInstance() { return instance_; }
    static std::int32_t getCount() { return count_; }

    // Panels rebuild their window this way; the count stays as it is.
    static void recreateInstance(bool visible)
    {
        if (instance_ == nullptr) {
            throwSingletonNotCreated("System::Singleton<class " + typeDisplayName(typeid(T).name())
                                     + ">::recreateInstance");
        }
        delete instance_;
        instance_ = nullptr;
        instance_ = new T();
        instance_->setVisible(visible);
    }

private:
    inline static T* instance_ = nullptr;
    inline static std::int32_t count_ = 0;
};

}  // namespace System
