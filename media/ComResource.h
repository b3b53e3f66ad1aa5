#pragma once

#include "core/Exception.h"
#include "core/Singleton.h"

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

namespace Media {

// Holds one drawing-layer object and the recipe that makes it on first request.
// Without a recipe it is a plain owning pointer.
template <class T>
class ComResource {
public:
    using Generator = std::function<void(std::shared_ptr<T>*)>;

    ComResource() = default;
    explicit ComResource(Generator generator) : generator(std::move(generator)) {}
    ComResource(ComResource&&) noexcept = default;
    ComResource& operator=(ComResource&&) noexcept = default;
    ComResource(const ComResource&) = delete;
    ComResource& operator=(const ComResource&) = delete;
    ~ComResource()
    {
        resource.reset();
        generator = nullptr;
    }

    // Borrowed: the holder keeps its reference.
    T* createResource()
    {
        if (resource) {
            return resource.get();
        }
        auto copy = generator;
        if (!copy) {
            throw System::makeException(placeName().c_str(), "resource generator not set.");
        }
        copy(&resource);
        return resource.get();
    }

    T* get() const { return resource.get(); }
    // Stores a reference made elsewhere, releasing any previous one.
    void reset(std::shared_ptr<T> made = nullptr) { resource = std::move(made); }

    std::shared_ptr<T> resource;
    Generator generator;

private:
    static std::string placeName()
    {
        return "Media::ComResource<class " + System::typeDisplayName(typeid(T).name()) + ">::createResource";
    }
};

}  // namespace Media
