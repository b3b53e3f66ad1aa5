#pragma once

namespace Edit {
class Project;
class Scene;
}  // namespace Edit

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

// An edit of a scene makes the frames and sound rendered of it stale, and those of every scene
// that shows it, directly or through others: the image and audio caches drop them. Without an
// edited scene, those of every scene.
void removeStaleSceneRenders(Edit::Project& project, Edit::Scene* edited);

}  // namespace Cache
