#include "render/KeptPicture.h"

#include <typeinfo>
#include <utility>

#include "effect/EffectBase.h"
#include "effect/filter/BokashiFilter.h"
#include "effect/filter/ColorFilter.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/movement/NoMove.h"
#include "effect/object/ImageLoad.h"
#include "media/ResourceBuffer.h"
#include "platform/gpu/ContextScope.h"
#include "project/Object.h"
#include "render/RenderVideoTargetObject.h"
#include "render/SectionObjects.h"
#include "render/TargetChain.h"
#include "render/KeptRecords.h"
#include "render/VramCache.h"

namespace Render::KeptPicture {

namespace {

// A kept picture and what it was computed from.
struct Record {
    Key key;
    // Alive while the source the key names is: an expired one names nothing any more.
    std::weak_ptr<const void> source;
    std::weak_ptr<Media::ResourceBuffer> picture;
};

// Of the object task running on this thread.
thread_local std::shared_ptr<const void> inputSource;
// Open scopes: outside them nothing is noted, so no texture is held past its task.
thread_local int inputSourceScopes = 0;
// The innermost open record of this thread.
thread_local SourceRecord* sourceRecord = nullptr;

KeptRecords<Record> records;

// Inputs whose picture is the stored texture they report, unchanged.
bool copiesSource(const Effect::EffectBase& input)
{
    return typeid(input) == typeid(Effect::ImageLoad);
}

// Filters whose picture follows from their input's picture, their items and the frame-buffer flag
// alone, and which change nothing else in the context.
bool computesFromItems(const Effect::EffectBase& filter)
{
    return typeid(filter) == typeid(Effect::BokashiFilter) || typeid(filter) == typeid(Effect::ColorFilter);
}

// Appends the item's stored value; false for an item whose value can change with time or
// names something outside the project.
bool appendItem(const Effect::EffectItem& item, std::string& values)
{
    switch (item.typeCode) {
    case Effect::EffectItemType::Number:
    case Effect::EffectItemType::TimeRangeNumber:
    case Effect::EffectItemType::FrameNumber:
    case Effect::EffectItemType::SpeedNumber: {
        const auto* number = dynamic_cast<const Effect::EffectItemNumber*>(&item);
        // Only a track without movement holds one value at every time.
        if (number == nullptr || number->movement == nullptr ||
            typeid(*number->movement) != typeid(Effect::NoMove)) {
            return false;
        }
        break;
    }
    case Effect::EffectItemType::Check:
        break;
    default:
        return false;
    }
    const std::string text = item.toString();
    values += static_cast<char>(item.typeCode);
    values += std::to_string(text.size());
    values += ':';
    values += text;
    return true;
}

// The filter's items, when its picture follows from them and its input alone.
bool appendFilterItems(const Effect::EffectBase& filter, std::string& values)
{
    if (!computesFromItems(filter)) {
        return false;
    }
    for (const Effect::EffectItem* item : filter.items) {
        if (!appendItem(*item, values)) {
            return false;
        }
    }
    return true;
}

bool appendFilter(const Effect::EffectBase& filter, Key& key)
{
    std::string values;
    if (!appendFilterItems(filter, values)) {
        return false;
    }
    key.effects.push_back(&filter);
    key.effects.push_back(&typeid(filter));
    key.values += std::to_string(values.size());
    key.values += ':';
    key.values += values;
    return true;
}

std::shared_ptr<Media::ResourceBuffer> findKept(Cache::VramCache& vram, const Plan& plan)
{
    const std::optional<Record> record = records.find(plan.owner);
    if (!record || !(record->key == plan.key) || record->source.lock().get() != plan.key.source) {
        return nullptr;
    }
    const std::shared_ptr<Media::ResourceBuffer> picture = record->picture.lock();
    // Only while the cache still holds it: its size rules, its clearing and its trims apply.
    if (!picture || vram.findWorkResource(plan.owner, picture->width, picture->height) != picture) {
        return nullptr;
    }
    return picture;
}

void keep(Cache::VramCache& vram, const Plan& plan, const std::shared_ptr<const void>& source,
          const Media::ResourceBuffer& picture)
{
    // A copy keeps the texture's format only in the service's own.
    if (!picture.texture || picture.format != picture.Direct3D.pixelFormat) {
        return;
    }
    std::shared_ptr<Media::ResourceBuffer> copy;
    {
        Platform::Gpu::ContextScope scope(*picture.Direct3D.device);
        copy = picture.clone();
    }
    vram.storeWorkResource(plan.owner, copy);
    records.store(plan.owner, Record{plan.key, source, copy});
}

}  // namespace

std::optional<Plan> plan(RenderVideoTargetObject& context, const std::shared_ptr<const void>& source,
                         const Media::ResourceBuffer& input)
{
    if (!source || !context.object || context.object->effects.list.empty() ||
        !copiesSource(*context.object->effects.list.front())) {
        return std::nullopt;
    }
    Plan result;
    result.owner = context.object->effects.list.front()->serialId;
    result.key.source = source.get();
    result.key.width = input.width;
    result.key.height = input.height;
    result.key.format = input.format;
    result.key.frameBuffer = context.frameBuffer;
    // The walk of filterVideo: the run ends at the first filter that would run and is not one of them.
    forEachChainMember(context, [&](Edit::Object& member) {
        for (const auto& effect : member.effects.list) {
            if (effect->kind != Effect::EffectKind::Filter || !isVideo(effect->media) || effect->disable) {
                continue;
            }
            if (!appendFilter(*effect, result.key)) {
                return false;
            }
            result.last = effect.get();
        }
        return true;
    });
    if (result.last == nullptr) {
        return std::nullopt;
    }
    return result;
}

InputSourceScope::InputSourceScope()
{
    inputSource.reset();
    ++inputSourceScopes;
}

InputSourceScope::~InputSourceScope()
{
    inputSource.reset();
    --inputSourceScopes;
}

std::shared_ptr<const void> InputSourceScope::take()
{
    std::shared_ptr<const void> source = std::exchange(inputSource, nullptr);
    if (sourceRecord != nullptr) {
        sourceRecord->sources.push_back(source);
    }
    return source;
}

SourceRecord::SourceRecord() : outer_(sourceRecord)
{
    sourceRecord = this;
}

SourceRecord::~SourceRecord()
{
    sourceRecord = outer_;
}

bool describeFilters(RenderVideoTargetObject& context, std::string& key)
{
    bool still = true;
    std::string part;
    forEachChainMember(context, [&](Edit::Object& member) {
        for (const auto& effect : member.effects.list) {
            if (effect->kind != Effect::EffectKind::Filter || effect->disable) {
                continue;
            }
            std::string values;
            if (!isVideo(effect->media) || !appendFilterItems(*effect, values)) {
                still = false;
                return false;
            }
            part += std::to_string(effect->serialId);
            part += ':';
            part += typeid(*effect).name();
            part += ':';
            part += std::to_string(values.size());
            part += ':';
            part += values;
        }
        return true;
    });
    if (still) {
        key += part;
    }
    return still;
}

void noteInputSource(std::shared_ptr<const void> source)
{
    if (inputSourceScopes > 0) {
        inputSource = std::move(source);
    }
}

std::unique_ptr<Media::ResourceBuffer> filterChain(RenderVideoTargetObject& context,
                                                   std::unique_ptr<Media::ResourceBuffer> image,
                                                   const std::shared_ptr<const void>& source)
{
    Cache::VramCache* vram = keptVramCache();
    if (!source || vram == nullptr || !vram->isUsable() || !image) {
        return context.filterVideo(std::move(image), nullptr);
    }
    const std::optional<Plan> found = plan(context, source, *image);
    if (!found) {
        return context.filterVideo(std::move(image), nullptr);
    }
    if (const auto kept = findKept(*vram, *found)) {
        {
            Platform::Gpu::ContextScope scope(*kept->Direct3D.device);
            image = kept->clone();
        }
        records.noteReuse();
        return context.filterVideo(std::move(image), found->last);
    }
    image = filterChainRange(context, std::move(image), nullptr, found->last);
    if (!image) {
        return image;
    }
    keep(*vram, *found, source, *image);
    return context.filterVideo(std::move(image), found->last);
}

void forget()
{
    records.forget(keptVramCache());
}

std::uint64_t reuseCount()
{
    return records.reuseCount();
}

}  // namespace Render::KeptPicture
