#include "render/ModelCache.h"

#include "media/ModelBuffer.h"

namespace Cache {

namespace {

constexpr int kQueueLimit = 16;

}  // namespace

ModelCache::ModelCache() : StoredPreLoadCache("ModelCacheSize", 64, kQueueLimit) {}

ModelCache::~ModelCache()
{
    stop();
}

ModelCache::Store::Loader ModelCache::makeLoader(const std::wstring& key)
{
    return [this, key] {
        const bool convert = !key.empty() && key.front() == L'*';
        // A failed load stores nothing: its waiters get empty and the next
        // request tries the file again.
        if (auto model = Media::loadModelFile(convert ? key.substr(1) : key, convert)) {
            const std::uint64_t size = model->getByteSize();
            store_.store({key, 0}, std::move(model), size);
        }
    };
}

std::shared_ptr<Media::ModelBuffer> ModelCache::getModel(const std::wstring& key)
{
    return store_.get({key, 0}, makeLoader(key));
}

void ModelCache::preLoadModel(const std::wstring& key)
{
    store_.preLoad({key, 0}, makeLoader(key));
}

}  // namespace Cache
