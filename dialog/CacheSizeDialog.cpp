/*
 * Gathers the editable sizes into a table of rows, makes a number field for each row and, once the
 * form is accepted, passes each field's value to its row's setter. Rows and fields are matched by
 * position, so both vectors must keep the same order. A missing service still yields a row, with a
 * default value and no setter, so the form has the same fields whichever services exist. The
 * setters hold plain pointers or references to the services, which must outlive the call.
 */
#include "dialog/CacheSizeDialog.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/CacheService.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "dialog/DialogItemNumber.h"
#include "media/Direct3DService.h"
#include "plugin/InputService.h"
#include "render/AudioCache.h"
#include "render/ImageCache.h"
#include "render/ModelCache.h"
#include "render/MoviePlayer.h"
#include "render/RenderService.h"
#include "render/VramCache.h"
#include "render/WaveformCache.h"

namespace Dialog {

namespace {

// One row: where its value comes from and goes; a missing owner shows the default and keeps nothing.
struct Row {
    const wchar_t* label;
    // Both bounds are inclusive and are handed to the number field along with the value.
    std::int32_t minimum;
    std::int32_t maximum;
    std::int32_t value;
    // Empty when the row has no owner; show() tests for that, since calling an empty std::function
    // throws.
    std::function<void(std::int32_t)> apply;
};

// defaultSize is shown only when the cache is missing; otherwise the field starts from the cache's
// current size.
Row cacheRow(const wchar_t* label, System::PreLoadCache* cache, std::int32_t defaultSize, std::int32_t minimum,
             std::int32_t maximum)
{
    if (cache == nullptr) {
        return {label, minimum, maximum, defaultSize, {}};
    }
    // Sets the limit and drops the least recently used entries until they fit.
    return {label, minimum, maximum, cache->getCacheSize(), [cache](std::int32_t size) { cache->setCacheSize(size); }};
}

}  // namespace

CacheSizeDialog::CacheSizeDialog(const std::wstring& title) : title_(title)
{
    this->title = title_.c_str();
}

bool CacheSizeDialog::show()
{
    auto* settings = System::Singleton<Setting::SettingService>::getInstance();
    auto* direct3D = System::Singleton<Media::Direct3DService>::getInstance();
    auto* caches = System::Singleton<Cache::CacheService>::getInstance();
    auto* input = System::Singleton<Plugin::InputService>::getInstance();
    auto* render = System::Singleton<Render::RenderService>::getInstance();
    // A smaller machine still offers 16 GB and 4 GB, so that sizes chosen on a larger one stay valid.
    const std::int32_t memory = std::max(settings != nullptr ? settings->system.memoryMB : 0, 16384);
    // In MB, like the memory above: a card reporting 2048 still allows 4096, while one reporting
    // 12288 allows 12288.
    const std::int32_t video = std::max(direct3D != nullptr ? direct3D->gpuMemory : 0, 4096);

    std::vector<Row> rows{
        cacheRow(L"画像キャッシュサイズ [MB]", caches ? caches->getImageCache() : nullptr, 768, 100, memory),
        cacheRow(L"音声キャッシュサイズ [MB]", caches ? caches->getAudioCache() : nullptr, 64, 10, memory),
        cacheRow(L"音声波形キャッシュサイズ [MB]", caches ? caches->getWaveformCache() : nullptr, 64, 10, memory),
        cacheRow(L"モデルデータキャッシュサイズ [MB]", caches ? caches->getModelCache() : nullptr, 64, 10, memory),
        cacheRow(L"VRAMデータキャッシュサイズ [MB]", caches ? caches->getVramCache() : nullptr, 384, 0, video),
    };
    if (input != nullptr) {
        rows.push_back({L"ファイルハンドルキャッシュ数", 5, 200, input->getFileHandleMax(),
                        [input](std::int32_t count) { input->setFileHandleMax(count); }});
    } else {
        rows.push_back({L"ファイルハンドルキャッシュ数", 5, 200, 20, {}});
    }
    if (render != nullptr) {
        // The player reads it when playback next starts.
        auto& player = render->getPlayer();
        // Capturing the reference binds to the player itself and not to the local name, so the
        // setter still works after this block ends.
        rows.push_back({L"プレビュー再生のバッファリング時間 [ms]", 100, 30000, player.bufferTime,
                        [&player](std::int32_t time) { player.bufferTime = time; }});
    } else {
        rows.push_back({L"プレビュー再生のバッファリング時間 [ms]", 100, 30000, 500, {}});
    }

    // This local vector hides the form's own items; it keeps the typed pointers that are read back
    // after create().
    std::vector<DialogItemInteger*> items;
    for (const auto& row : rows) {
        items.push_back(addInteger(row.label, row.value, row.minimum, row.maximum));
    }
    if (!create(0)) {
        return false;
    }
    // Index i names the same entry in both vectors, because the loop above added one field per
    // row.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].apply) {
            rows[i].apply(items[i]->value);
        }
    }
    return true;
}

}  // namespace Dialog
