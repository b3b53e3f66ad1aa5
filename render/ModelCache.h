#pragma once

#include <memory>
#include <string>

#include "render/MediaCacheKey.h"
#include "render/PreLoadCache.h"

namespace Media {
class ModelBuffer;
}

namespace Cache {

using ModelStore = System::PreLoadStore<ModelCacheKey, Media::ModelBuffer, MediaCacheKeyHash>;

// Cache of loaded 3D models, limited by "ModelCacheSize" of the "Cache" section.
// A key is the model's path, with "*" in front when its coordinates are adjusted,
// so that the two forms of one file are kept apart.
class ModelCache : public System::StoredPreLoadCache<ModelStore> {
public:
    ModelCache();
    ~ModelCache() override;

    // Blocks until loaded; empty when the file does not load.
    std::shared_ptr<Media::ModelBuffer> getModel(const std::wstring& key);
    void preLoadModel(const std::wstring& key);

private:
    Store::Loader makeLoader(const std::wstring& key);
};

}  // namespace Cache
