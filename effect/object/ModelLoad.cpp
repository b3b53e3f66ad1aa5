/*
 * Draws a three-dimensional model from the model cache into the frame and hands back no picture.
 * The chosen path and the axis check box make up one cache key, which the preload and the draw
 * share, so a model fetched ahead is asked for again under the same key. An effect event can set
 * the path, and the display name, the tool tip and the key follow from it.
 */
#include "effect/object/ModelLoad.h"

#include "core/FileName.h"
#include "effect/EffectEvent.h"
#include "effect/EffectHooks.h"
#include "effect/LayerDropFileRegistration.h"
#include "effect/OperationTable.h"
#include "effect/object/InputMovieEffect.h"
#include "effect/object/MediaInputFetch.h"
#include "effect/object/ObjectEventEdit.h"
#include "media/ModelBuffer.h"
#include "media/ResourceBuffer.h"
#include "project/Object.h"
#include "render/ModelCache.h"
#include "render/ModelDrawContext.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {
    {"inputVideo", true}, {"preInputVideo", true}, {"getDisplayName", true}, {"onEffectEvent", true},
    {"acceptsFileExtension", true}, {"setupEffectSetting", true}
};
constexpr OperationTable kOperations{"Effect::ModelLoad", kRows};

// Stops at the first enabled filter of any member; disabled filters do not count, and a context
// without a chain has none.
bool chainHasFilter(const Render::RenderVideoTargetObject& context)
{
    if (!context.chain) {
        return false;
    }
    for (const auto& member : *context.chain) {
        for (const auto& effect : member->effects.list) {
            if (effect->kind == EffectKind::Filter && !effect->disable) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

ModelLoad::ModelLoad() : EffectBase(L"モデルファイル", EffectKind::Input, EffectMedia::Video)
{
    declareOperations(kOperations);
}

ModelLoad::~ModelLoad() = default;

// One file gives two keys, a.obj and *a.obj, so switching the axis option asks the cache for a
// different entry.
std::wstring ModelLoad::cacheKey() const
{
    if (file.path.empty()) {
        return {};
    }
    return adjustAxes.value ? L"*" + file.path : file.path;
}

void ModelLoad::preInputVideo(Render::RenderVideoTargetObject&)
{
    auto* cache = MediaInputFetch::modelCache();
    if (cache != nullptr && !file.path.empty()) {
        cache->preLoadModel(cacheKey());
    }
}

// Returns null on every path, drawn or not, so the result does not tell whether a model was found.
std::unique_ptr<Media::ResourceBuffer> ModelLoad::inputVideo(Render::RenderVideoTargetObject& context)
{
    auto* cache = MediaInputFetch::modelCache();
    if (cache == nullptr || file.path.empty()) {
        return nullptr;
    }
    const std::shared_ptr<Media::ModelBuffer> model = cache->getModel(cacheKey());
    if (!model) {
        return nullptr;
    }
    if (chainHasFilter(context)) {
        // The filters act on the placement the model is drawn with; a dummy image carries
        // them, and its handles are none of the object's.
        Anchor::AnchorList* const anchors = context.anchors;
        // A null list leaves the filters nowhere to add handles; it is put back before
        // callOutputAnchors so the object's own handles can be made.
        context.anchors = nullptr;
        context.filterVideo(std::make_unique<Media::ResourceBuffer>(1, 1), nullptr);
        context.anchors = anchors;
    }
    Render::drawModel(*model, context);
    context.callOutputAnchors(0, 0);
    return nullptr;
}

std::wstring ModelLoad::getDisplayName()
{
    return InputMovieEffect::getFileDisplayName(*this, file.path);
}

// Kind 2 needs a pointer to a std::wstring and gives false on null. Kind 100 counts as handled
// even without a path or a tool tip hook.
bool ModelLoad::onEffectEvent(EffectEvent& event)
{
    if (event.kind == 2 && event.argument.pointer != nullptr) {
        file.path = System::FileName::expandedPath(*static_cast<const std::wstring*>(event.argument.pointer));
        ObjectEventEdit::markChanged(event);
        return true;
    }
    if (event.kind == 100) {
        if (const auto& show = effectHooks().showToolTip; show && !file.path.empty()) {
            show(file.path);
        }
        return true;
    }
    return false;
}

void ModelLoad::setupEffectSetting(Component::EffectSetting& block)
{
    InputMovieEffect::enableFileRowHover(*this, block);
}

bool ModelLoad::acceptsFileExtension(EffectEvent&, const std::vector<std::wstring>& paths)
{
    // Looks at the first path alone and compares exactly, so the extension must come back without
    // a dot and in lower case to match.
    return !paths.empty() && System::FileName::getExtension(paths.front()) == L"obj";
}

std::shared_ptr<EffectBase> ModelLoad::create()
{
    return std::make_shared<ModelLoad>();
}

void ModelLoad::createResource()
{
    registerLayerDropFile(L"モデルオブジェクト", *this, file.filter);
}

}  // namespace Effect
