#pragma once

namespace Cache {

class CacheService;

// Empties the ini-file, model, VRAM, waveform, image and audio caches in that
// order, each once its loader is idle; pending loads stay.
void clearCaches(CacheService& caches);

// The "キャッシュを破棄" command: inside one edit transaction, so that no render
// runs meanwhile, empties every cache and then the input service's open files,
// advances the media generation so that inputs read their file information
// again, and has the effect service read the script files again.
void clearMediaCaches();

}  // namespace Cache
