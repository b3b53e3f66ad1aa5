#include "render/KeptFrame.h"

#include <optional>
#include <typeinfo>
#include <utility>

#include "core/Exception.h"
#include "effect/EffectBase.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/movement/NoMove.h"
#include "effect/object/FilterObject.h"
#include "effect/object/ImageLoad.h"
#include "effect/object/VideoOutput.h"
#include "media/Direct3DService.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "platform/gpu/ContextScope.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/KeptPicture.h"
#include "render/KeptRecords.h"
#include "render/RenderVideoTargetObject.h"
#include "render/TargetChain.h"
#include "render/VramCache.h"

namespace Render::KeptFrame {

namespace {

// A kept frame and what it was made of.
struct Record {
    std::string key;
    // The stored picture each draw took; an expired one names nothing any more.
    std::vector<std::weak_ptr<const void>> sources;
    std::weak_ptr<Media::ResourceBuffer> picture;
};

KeptRecords<Record> records;

std::uint64_t textureBytes(const Media::ResourceBuffer& texture)
{
    return static_cast<std::uint64_t>(texture.width) * texture.height * 8;
}

// A frame the kept copy can be copied into and out of as it is.
bool copiesWhole(const Media::RenderBuffer& frame)
{
    return frame.sampleCount == 1 && frame.format == Media::Direct3DService::Get().pixelFormat;
}

template <class T>
void appendBytes(std::string& key, const T& value)
{
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void appendText(std::string& key, const std::string& text)
{
    key += std::to_string(text.size());
    key += ':';
    key += text;
}

// A context whose draw into frame depends on the object's own effects and the placement
// appended by appendPlacement alone: nothing of a camera, group, composite, time control or
// another effect's pass.
bool plainContext(const RenderVideoTargetObject& context, const Media::RenderBuffer& frame)
{
    const RenderVideoTargetObjectView& view = context.view;
    return view.target == &frame && !view.camera && !view.group && !view.composite && !view.sampler &&
           !context.vertexList && !context.timeControl && context.parent == nullptr && !context.singleObject &&
           !context.pixelExact && !context.frameBuffer && !context.extendedColor && !context.targetObjectRender &&
           context.instanceIndex == 0 && context.instanceCount == 1 && context.timeBeyondFrame == 0.0;
}

void appendPlacement(const RenderVideoTargetObject& context, std::string& key)
{
    const RenderVideoTargetObjectView& view = context.view;
    appendBytes(key, view.position);
    appendBytes(key, view.rotation);
    appendBytes(key, view.scale);
    appendBytes(key, view.centre);
    appendBytes(key, view.alpha);
    appendBytes(key, view.glossiness);
    appendBytes(key, view.blend);
    appendBytes(key, view.hideBackFaces);
    appendBytes(key, view.billboard);
    appendBytes(key, context.positionLocked);
    const bool offset = view.layerMatrix != nullptr;
    appendBytes(key, offset);
    if (offset) {
        appendBytes(key, view.layerMatrix->x);
        appendBytes(key, view.layerMatrix->y);
    }
}

// Whether every effect of the chain past the first member's first `own` effects is a filter:
// nothing else is run beside them.
bool onlyFilters(const RenderVideoTargetObject& context, std::size_t own)
{
    if (!context.chain || context.chain->empty()) {
        return false;
    }
    bool first = true;
    for (const auto& member : *context.chain) {
        const auto& list = member->effects.list;
        for (std::size_t i = first ? own : 0; i < list.size(); ++i) {
            if (list[i]->kind != Effect::EffectKind::Filter) {
                return false;
            }
        }
        first = false;
    }
    return true;
}

// The output's items, each a value that holds at every time.
bool appendOutput(const Effect::EffectBase& output, std::string& key)
{
    appendBytes(key, output.serialId);
    appendBytes(key, output.disable);
    for (const Effect::EffectItem* item : output.items) {
        switch (item->typeCode) {
        case Effect::EffectItemType::Number:
        case Effect::EffectItemType::TimeRangeNumber:
        case Effect::EffectItemType::FrameNumber:
        case Effect::EffectItemType::SpeedNumber: {
            const auto* number = dynamic_cast<const Effect::EffectItemNumber*>(item);
            if (number == nullptr || number->movement == nullptr ||
                typeid(*number->movement) != typeid(Effect::NoMove)) {
                return false;
            }
            break;
        }
        case Effect::EffectItemType::Check:
        case Effect::EffectItemType::Select:
            break;
        case Effect::EffectItemType::GroupLabel:
        case Effect::EffectItemType::NumberGroup:
            // Labels and groupings of the others: no value of their own.
            continue;
        default:
            return false;
        }
        appendText(key, item->toString());
    }
    return true;
}

}  // namespace

bool describeFrame(const Edit::Scene& scene, const Media::RenderBuffer& frame, std::string& key)
{
    Cache::VramCache* vram = keptVramCache();
    if (vram == nullptr || !vram->isUsable() || !copiesWhole(frame)) {
        return false;
    }
    key.clear();
    appendBytes(key, scene.width);
    appendBytes(key, scene.height);
    appendBytes(key, frame.format);
    const auto& b = scene.background;
    const float background[4] = {b[0] * b[3], b[1] * b[3], b[2] * b[3], b[3]};
    appendBytes(key, background);
    return true;
}

bool describeDraw(RenderVideoTargetObject& context, const Media::RenderBuffer& frame, std::string& key,
                  std::wstring& path)
{
    const Edit::Object* object = context.object.get();
    if (object == nullptr || object->clipping || object->effects.list.size() < 2 || !plainContext(context, frame)) {
        return false;
    }
    const auto& list = object->effects.list;
    const Effect::EffectBase& input = *list[0];
    const Effect::EffectBase& output = *list[1];
    if (typeid(input) != typeid(Effect::ImageLoad) || typeid(output) != typeid(Effect::VideoOutput) ||
        !onlyFilters(context, 2)) {
        return false;
    }
    const auto& image = static_cast<const Effect::ImageLoad&>(input);
    // A sequence shows another file at another time.
    if (image.file.path.empty() || image.sequence.value) {
        return false;
    }
    std::string part = "draw";
    appendBytes(part, input.serialId);
    appendText(part, std::string(reinterpret_cast<const char*>(image.file.path.data()),
                                 image.file.path.size() * sizeof(wchar_t)));
    appendPlacement(context, part);
    if (!appendOutput(output, part) || !KeptPicture::describeFilters(context, part)) {
        return false;
    }
    appendText(key, part);
    path = image.file.path;
    return true;
}

bool describeFilterObject(RenderVideoTargetObject& context, const Media::RenderBuffer& frame, std::string& key)
{
    if (!context.object || context.object->effects.list.empty() ||
        typeid(*context.object->effects.list.front()) != typeid(Effect::FilterObject) ||
        !plainContext(context, frame)) {
        return false;
    }
    context.buildObjectChain(Effect::EffectMedia::Video);
    if (!onlyFilters(context, 1)) {
        return false;
    }
    std::string part = "filter object";
    appendBytes(part, ownerOf(context));
    const std::size_t head = part.size();
    // Without a filter it leaves the frame as it is: nothing to keep.
    if (!KeptPicture::describeFilters(context, part) || part.size() == head) {
        return false;
    }
    appendText(key, part);
    return true;
}

std::uint64_t ownerOf(const RenderVideoTargetObject& context)
{
    return context.object->effects.list.front()->serialId;
}

Run::Run(std::uint64_t owner, std::string key, std::vector<std::wstring> paths)
    : owner_(owner), key_(std::move(key)), paths_(std::move(paths))
{
}

bool Run::restore(Media::RenderBuffer& frame)
{
    Cache::VramCache* vram = keptVramCache();
    if (vram == nullptr || !vram->isUsable() || !frame.texture || !copiesWhole(frame)) {
        return false;
    }
    const std::optional<Record> record = records.find(owner_);
    if (!record || record->key != key_) {
        return false;
    }
    const std::shared_ptr<Media::ResourceBuffer> picture = record->picture.lock();
    const std::vector<std::weak_ptr<const void>>& sources = record->sources;
    // Only while the cache still holds it: its size rules, its clearing and its trims apply.
    if (!picture || sources.size() != paths_.size() ||
        vram->findWorkResource(owner_, frame.width, frame.height) != picture) {
        return false;
    }
    // Each draw would copy the picture stored under its path now: it must be the one it copied then.
    std::uint64_t bytes = 0;
    for (std::size_t i = 0; i < paths_.size(); ++i) {
        const auto stored = vram->findImageResource(paths_[i]);
        if (!stored || stored.get() != sources[i].lock().get()) {
            return false;
        }
        bytes += textureBytes(*stored);
    }
    {
        Platform::Gpu::ContextScope scope(*frame.Direct3D.device);
        System::checkHResult(frame.Direct3D.context->copyResource(frame.texture, picture->texture),
                             "Direct3D.context->copyResource", "Render::KeptFrame::Run::restore");
    }
    // The frame's texture bytes as the draws' copies would have counted them.
    vram->addFrameBytes(bytes);
    restored_ = true;
    records.noteReuse();
    return true;
}

void Run::step(const std::function<void()>& task, bool draw)
{
    if (restored_) {
        return;
    }
    // A step that raises leaves a frame that is not the key's.
    struct Whole {
        bool& broken;
        bool done = false;
        ~Whole()
        {
            if (!done) {
                broken = true;
            }
        }
    } whole{broken_};
    if (draw) {
        KeptPicture::SourceRecord record;
        task();
        sources_.push_back(record.sources.size() == 1 ? record.sources.front() : nullptr);
    } else {
        task();
    }
    whole.done = true;
}

void Run::keep(Media::RenderBuffer& frame)
{
    if (restored_ || broken_ || sources_.size() != paths_.size()) {
        return;
    }
    for (const auto& source : sources_) {
        if (!source) {
            return;
        }
    }
    Cache::VramCache* vram = keptVramCache();
    if (vram == nullptr || !vram->isUsable() || !frame.texture || !copiesWhole(frame)) {
        return;
    }
    std::shared_ptr<Media::ResourceBuffer> copy = frame.copyToResourceBuffer(true);
    vram->storeWorkResource(owner_, copy);
    Record record{key_, {}, copy};
    record.sources.assign(sources_.begin(), sources_.end());
    records.store(owner_, std::move(record));
}

void forget()
{
    records.forget(keptVramCache());
}

std::uint64_t reuseCount()
{
    return records.reuseCount();
}

}  // namespace Render::KeptFrame
