/*
 * Runs a filter plug-in as an effect, with items built from the plug-in's item records. A render
 * call gathers scene and object data into a record on the stack, writes the current item values
 * into the plug-in's own records under its call lock, then calls the plug-in's function through a
 * guard. The image and sample callbacks carry no context argument, so they find the running call
 * through a thread-local pointer that is set just for that time. Exceptions inside a callback are
 * stored and raised again after the plug-in has returned. A button press fills the same records,
 * but runs its callback without the lock.
 */
#include "plugin/FilterPluginEffect.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "core/Exception.h"
#include "core/FileName.h"
#include "core/GuardedCall.h"
#include "core/Singleton.h"
#include "effect/item/EffectItemButton.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemColor.h"
#include "effect/item/EffectItemData.h"
#include "effect/item/EffectItemFile.h"
#include "effect/item/EffectItemFolder.h"
#include "effect/item/EffectItemGroupLabel.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemSelect.h"
#include "effect/item/EffectItemSeparator.h"
#include "effect/item/EffectItemString.h"
#include "effect/item/EffectItemText.h"
#include "media/AudioBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/TextDraw.h"
#include "plugin/CommonPluginService.h"
#include "plugin/RgbaExchange.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderAudioTargetObject.h"
#include "render/RenderVideoTargetObject.h"

namespace Plugin {

namespace {

using Effect::EffectItem;
using Item = FilterPluginItem;

// The state of the video or audio call running on this thread; the callbacks act on it.
struct VideoCall {
    // Holds pointers to scene and object below, so the call must stay at one address while the
    // plug-in runs.
    FILTER_PROC_VIDEO record{};
    SCENE_INFO scene{};
    OBJECT_INFO object{};
    // Null means there is no picture: an input starts that way, and a write with a side below 1
    // brings it back to that.
    std::unique_ptr<Media::ResourceBuffer> image;
    // The first failure inside a callback, raised once the plug-in has returned.
    std::exception_ptr failure;
};

// The sound counterpart of VideoCall; its record likewise points into the struct itself.
struct AudioCall {
    FILTER_PROC_AUDIO record{};
    SCENE_INFO scene{};
    OBJECT_INFO object{};
    // Stays null for an input until a callback first asks for samples; currentBlock then creates
    // it.
    std::unique_ptr<Media::AudioBuffer> block;
    // The length given to a block created on demand, kept here because the callbacks can't see the
    // render context.
    std::int32_t contextSamples = 0;
    std::exception_ptr failure;
};

// Null whenever this thread is not inside a plug-in call. Being per thread, the slots let
// callbacks on different threads act on their own calls.
thread_local VideoCall* currentVideo = nullptr;
thread_local AudioCall* currentAudio = nullptr;

// Sets the thread's current call for the plug-in call's duration, also when it raises.
template <class Call>
class CurrentCall {
public:
    // The old value is saved before the slot is overwritten, so a nested call on the same thread
    // gives the outer call its slot back.
    CurrentCall(Call*& slot, Call& call) : slot_(slot), previous_(slot) { slot = &call; }
    ~CurrentCall() { slot_ = previous_; }
    CurrentCall(const CurrentCall&) = delete;
    CurrentCall& operator=(const CurrentCall&) = delete;

private:
    Call*& slot_;
    Call* previous_;
};

// Runs a callback's body on the current call and stops exceptions here, so none unwinds through
// the plug-in's frames. callVideo and callAudio raise the stored one later.
template <class Call, class Body>
void keepFailure(Call* call, Body&& body)
{
    // A callback used outside a render call, or from a thread the plug-in started itself, finds no
    // call and does nothing.
    if (call == nullptr) {
        return;
    }
    try {
        body(*call);
    } catch (...) {
        // Later failures are dropped, so the one reported is the one that came first.
        if (!call->failure) {
            call->failure = std::current_exception();
        }
    }
}

void readImage(void* buffer)
{
    keepFailure(currentVideo, [buffer](VideoCall& call) {
        // Without an image the plug-in's buffer is left as it was.
        if (call.image && buffer != nullptr) {
            RgbaExchange::read(*call.image, buffer);
        }
    });
}

void writeImage(const void* buffer, std::int32_t width, std::int32_t height)
{
    keepFailure(currentVideo, [buffer, width, height](VideoCall& call) {
        // A side below 1 leaves no image, and nothing is uploaded.
        if (width < 1 || height < 1) {
            // The object's size follows the image at once, so the plug-in sees 0 x 0 in its
            // record. If it then returns true, callVideo still gives back null.
            call.image.reset();
            call.object.width = 0;
            call.object.height = 0;
            return;
        }
        // Converted only after the check above, since a negative side would wrap to a huge
        // unsigned value.
        const auto w = static_cast<std::uint32_t>(width);
        const auto h = static_cast<std::uint32_t>(height);
        if (w > Media::ResourceBuffer::kMaxSize || h > Media::ResourceBuffer::kMaxSize) {
            // keepFailure catches this, so the plug-in carries on with the previous image and
            // size, and the render call fails after it returns.
            throw System::makeFormattedException("Plugin::FilterPluginEffect::write_image", "invalid image size",
                                                 L"%d x %d", width, height);
        }
        // An image of the same size is reused: writing 640 x 480 over 640 x 480 only uploads
        // pixels, while 640 x 360 replaces the resource and updates the object's size. A null
        // buffer still changes the size but uploads nothing.
        if (!call.image || call.image->width != w || call.image->height != h) {
            call.image = std::make_unique<Media::ResourceBuffer>(w, h);
            call.object.width = width;
            call.object.height = height;
        }
        if (buffer != nullptr) {
            RgbaExchange::write(*call.image, buffer);
        }
    });
}

// Plug-in calls stay outside every GPU scope: they read and write images through the two calls above.
void* noTexture()
{
    return nullptr;
}

// Gives the call's block, creating a cleared stereo one at first use. An input that writes just
// one channel therefore leaves the other cleared.
Media::AudioBuffer& currentBlock(AudioCall& call)
{
    if (!call.block) {
        call.block = std::make_unique<Media::AudioBuffer>();
        call.block->resize(call.contextSamples, 2);
        call.block->clear();
    }
    return *call.block;
}

float* planeOf(Media::AudioBuffer& block, std::int32_t channel)
{
    // Channel 0 takes the first plane and any other number the second. A mono block has a single
    // plane, so there both channels read and write the same samples.
    return block.getChannelData(channel == 0 || block.channels == 1 ? 0 : 1);
}

void readSamples(float* buffer, std::int32_t channel)
{
    keepFailure(currentAudio, [buffer, channel](AudioCall& call) {
        Media::AudioBuffer& block = currentBlock(call);
        // The plug-in's buffer must hold sampleCount floats, the count it was given as sample_num;
        // no length is passed along with the pointer.
        if (buffer != nullptr && block.sampleCount > 0) {
            std::memcpy(buffer, planeOf(block, channel), std::size_t(block.sampleCount) * sizeof(float));
        }
    });
}

void writeSamples(const float* buffer, std::int32_t channel)
{
    keepFailure(currentAudio, [buffer, channel](AudioCall& call) {
        Media::AudioBuffer& block = currentBlock(call);
        if (buffer != nullptr && block.sampleCount > 0) {
            std::memcpy(planeOf(block, channel), buffer, std::size_t(block.sampleCount) * sizeof(float));
        }
    });
}

// Products of a rate, a scale and a frame overflow 64 bits.
__extension__ typedef __int128 Wide;

// round(numerator / denominator), halves away from zero, for a positive denominator.
std::int64_t roundedRatio(Wide numerator, Wide denominator)
{
    // Adds half a denominator away from zero, doubled to stay in integers, and lets division
    // truncate: 7/2 gives (14 + 2) / 4 = 4, -7/2 gives (-14 - 2) / 4 = -4, and 4/3 gives (8 + 3) /
    // 6 = 1.
    const Wide half = numerator >= 0 ? numerator * 2 + denominator : numerator * 2 - denominator;
    return static_cast<std::int64_t>(half / (denominator * 2));
}

void fillScene(SCENE_INFO& scene, const Edit::Scene* source)
{
    // Without a scene the fields stay zero, which makes fillObject skip the times and
    // objectSampleCount return 0.
    if (source != nullptr) {
        scene = {source->width, source->height, source->videoRate, source->videoScale, source->audioRate};
    }
}

// The frame, length and times of the object as the context places them.
template <class Context>
void fillObject(OBJECT_INFO& object, const SCENE_INFO& scene, const Context& context, std::uint64_t serialId)
{
    // The id comes from the first object of a chain, so all its members report the same id, while
    // the frames and times below come from the context's own object.
    const Edit::Object* first = context.chain && !context.chain->empty() ? context.chain->front().get()
                                                                          : context.object.get();
    object.id = first != nullptr ? static_cast<std::int64_t>(first->serial) : 0;
    object.effect_id = static_cast<std::int64_t>(serialId);
    if (!context.object) {
        return;
    }
    const std::int32_t start = context.object->frame.start;
    const std::int32_t end = context.object->frame.end;
    // The end frame is inclusive, hence the + 1 in the total. For an object on frames 100 to 199
    // with a start offset of 10, context frame 130 gives frame 20 of 90.
    object.frame = context.frame - start - context.startOffset;
    object.frame_total = end - start + 1 - context.startOffset;
    if (scene.rate > 0 && scene.scale > 0) {
        // Seconds per frame: rate 30000 and scale 1001 give about 0.0334. A zero rate is kept out
        // by the check above.
        const double perFrame = double(scene.scale) / double(scene.rate);
        object.time = (context.time - start - context.startOffset) * perFrame;
        object.time_total = object.frame_total * perFrame;
    }
}

}  // namespace

// Rounding both ends, not the length, makes adjacent objects meet without a gap or overlap. At
// 48000 Hz and 30000/1001 a frame lasts 1601.6 samples: frame 0 gets 1602 - 0 = 1602 and frame 1
// gets 3203 - 1602 = 1601.
std::int64_t FilterPluginEffect::objectSampleCount(std::int32_t sampleRate, std::int32_t start, std::int32_t end,
                                                   std::int32_t rate, std::int32_t scale)
{
    // roundedRatio needs a positive denominator, and a call without a scene arrives here with rate
    // 0.
    if (rate < 1) {
        return 0;
    }
    const Wide perScale = Wide(sampleRate) * scale;
    return roundedRatio(perScale * (Wide(end) + 1), rate) - roundedRatio(perScale * start, rate);
}

// The base reads the name, kind and media before the member takes over the pointer. The parameter
// is empty after that, so the body has to go through this->plugin. The flag is not used.
FilterPluginEffect::FilterPluginEffect(std::shared_ptr<FilterPlugin> plugin, bool)
    : EffectBase(plugin->name.c_str(), plugin->kind, plugin->media), plugin(std::move(plugin))
{
    filterObject = this->plugin->kind == Effect::EffectKind::Filter && this->plugin->filterObject;
    using Kind = Item::Kind;
    // Each record must yield one item, in record order, because updateTableItems pairs the two
    // lists by index.
    for (const Item& record : this->plugin->getItems()) {
        std::unique_ptr<EffectItem> item;
        switch (record.kind) {
        case Kind::Track:
            item = std::make_unique<Effect::EffectItemNumber>(items, record.name, record.track[0], record.track[1],
                                                              record.track[2], record.track[3]);
            break;
        case Kind::Check: item = std::make_unique<Effect::EffectItemCheck>(items, record.name, record.check, true); break;
        case Kind::Color:
            // The default is packed as 0xRRGGBB, so 0xFF8000 becomes red 255, green 128, blue 0.
            item = std::make_unique<Effect::EffectItemColor>(
                items, record.name, std::uint8_t(record.integer >> 16), std::uint8_t(record.integer >> 8),
                std::uint8_t(record.integer));
            break;
        case Kind::Select:
            // The cast is unchecked: the record's list must really be of the item's list type. The
            // item shares it and makes no copy here.
            item = std::make_unique<Effect::EffectItemSelect>(
                items, record.name, record.integer,
                std::static_pointer_cast<Effect::EffectItemSelect::SharedList>(record.list));
            break;
        case Kind::Text: item = std::make_unique<Effect::EffectItemText>(items, record.name, record.text); break;
        case Kind::String: item = std::make_unique<Effect::EffectItemString>(items, record.name, record.text); break;
        case Kind::File: {
            // References into an unordered_map survive rehashing, so the pointer handed to the
            // item stays valid as further filters are added.
            const std::wstring& filter = fileFilters_.emplace(record.name, record.fileFilter).first->second;
            item = std::make_unique<Effect::EffectItemFile>(items, record.name, record.text, filter.c_str());
            break;
        }
        case Kind::Folder: item = std::make_unique<Effect::EffectItemFolder>(items, record.name, record.text); break;
        case Kind::Data:
            item = std::make_unique<Effect::EffectItemData>(items, record.name, record.data.size(), record.data.data());
            break;
        case Kind::Group:
            item = std::make_unique<Effect::EffectItemGroupLabel>(items, record.name);
            // For a group the record's check value means visible, so it is inverted here.
            item->hidden = !record.check;
            break;
        case Kind::Separator: item = std::make_unique<Effect::EffectItemSeparator>(items, record.name); break;
        case Kind::Button:
            // The lambda copies the record's address and captures this effect, so the item must
            // not outlive the effect; ownedItems_ sees to that.
            item = std::make_unique<Effect::EffectItemButton>(
                items, record.name, [this, at = record.record] { pressButton(at); }, 0.0f, 1.0f);
            break;
        }
        ownedItems_.push_back(std::move(item));
    }
}

// Defined here because the header only forward-declares EffectItem, and destroying the owned items
// needs the complete type.
FilterPluginEffect::~FilterPluginEffect() = default;

void FilterPluginEffect::pressButton(void* record)
{
    // Read from the record at each press, not cached, so a callback the plug-in has changed since
    // takes effect. Null makes the press do nothing.
    void (*callback)(EDIT_SECTION*) = nullptr;
    // The record lies in the module's memory.
    System::guardedCall([&callback, record] { callback = static_cast<const FILTER_ITEM_BUTTON*>(record)->callback; },
                        "callback", "Plugin::FilterPluginEffect::pressButton", plugin->faultLabel.c_str());
    auto* service = System::Singleton<CommonPluginService>::getInstance();
    if (callback == nullptr || service == nullptr) {
        return;
    }
    service->callEditSection([this, callback](Edit::Scene* scene, EDIT_SECTION* edit) {
        // With no focused object there is no time or object to evaluate the items for, so the
        // callback is not run at all.
        if (scene == nullptr || !scene->view.focusObject) {
            return;
        }
        // A context built by hand, not for rendering, so that number items can be evaluated at the
        // cursor just as in a video call.
        Render::RenderVideoTargetObject context;
        context.scene = scene;
        context.object = scene->view.focusObject;
        context.layer = context.object->layer;
        context.frame = scene->view.cursorFrame;
        context.time = context.frame;
        context.updateSectionTime();
        {
            // Not held over the callback: its edits may wait for the render workers, which take it.
            std::lock_guard lock(plugin->callMutex);
            updateTableItems([&context](const EffectItem& item) {
                return EffectItem::to<Effect::EffectItemNumber>(item).getValue(context);
            });
        }
        System::guardedCall([callback, edit] { callback(edit); }, "callback",
                            "Plugin::CommonPluginService::callEditSection", plugin->faultLabel.c_str());
    });
}

std::int32_t FilterPluginEffect::getAudioTrackInfo(std::int32_t query)
{
    return query == 0 && plugin->media == Effect::EffectMedia::VideoAudio ? 1 : 0;
}

bool FilterPluginEffect::acceptsFileExtension(Effect::EffectEvent&, const std::vector<std::wstring>& paths)
{
    // front() below needs at least one path.
    if (paths.empty()) {
        return false;
    }
    for (const Item& record : plugin->getItems()) {
        if (record.kind == Item::Kind::File) {
            // Returns from inside the loop, so later file items are not consulted even if their
            // filters would match.
            return System::FileName::findFilterIndex(record.fileFilter.c_str(), paths.front()) > 0;
        }
    }
    return false;
}

std::shared_ptr<Effect::EffectBase> FilterPluginEffect::create()
{
    // The new effect builds its own items but shares the plug-in, and with it the item records and
    // the call lock.
    return std::make_shared<FilterPluginEffect>(plugin, false);
}

// Works in two passes: values are first collected in local memory, then copied to the records
// under the guard. An exception while evaluating an item thus leaves the records untouched, and
// the guarded part is nothing but plain copies.
void FilterPluginEffect::updateTableItems(const std::function<double(const EffectItem& item)>& numberValue)
{
    static constexpr const char* kPlace = "Plugin::FilterPluginEffect::updateTableItems";
    const std::vector<Item>& records = plugin->getItems();
    struct Write {
        void* at;
        // Large enough for the widest values stored, a double or a 64-bit pointer.
        std::uint8_t bytes[8];
        std::size_t size;
    };
    std::vector<Write> writes;
    const std::size_t count = std::min(records.size(), items.size());
    for (std::size_t i = 0; i < count; ++i) {
        EffectItem& item = *items[i];
        // Whatever its kind, a record must have its value field 16 bytes from its start. Size 0
        // marks an item with nothing to write.
        Write write{static_cast<std::uint8_t*>(records[i].record) + 16, {}, 0};
        const auto put = [&write](const auto& value) {
            std::memcpy(write.bytes, &value, sizeof(value));
            write.size = sizeof(value);
        };
        const auto putText = [&](const std::wstring& text) {
            // The record receives only a pointer, so the UTF-16 copy has to outlive this function.
            // It is kept per item and converted again when the text differs, which replaces the
            // characters an earlier pointer referred to.
            TextCopy& kept = texts_[&item];
            if (kept.copy.empty() || kept.source != text) {
                kept.source = text;
                kept.copy = Media::toUtf16(text);
            }
            put(kept.copy.c_str());
        };
        switch (item.typeCode) {
        // Rounded to single precision first, then stored as a double, so 0.1 reaches the plug-in
        // as about 0.1000000015.
        case Effect::EffectItemType::Number: put(double(float(numberValue(item)))); break;
        case Effect::EffectItemType::Check: put(EffectItem::to<Effect::EffectItemCheck>(item).value); break;
        case Effect::EffectItemType::CheckInteger:
            // Any nonzero value becomes true, and only a bool's size is written.
            put(static_cast<bool>(EffectItem::to<Effect::EffectItemCheck>(item).value));
            break;
        case Effect::EffectItemType::Text: putText(EffectItem::to<Effect::EffectItemText>(item).text); break;
        case Effect::EffectItemType::String: putText(EffectItem::to<Effect::EffectItemString>(item).value); break;
        case Effect::EffectItemType::File: putText(EffectItem::to<Effect::EffectItemFile>(item).path); break;
        case Effect::EffectItemType::Folder: putText(EffectItem::to<Effect::EffectItemFolder>(item).path); break;
        case Effect::EffectItemType::Color: {
            const auto& color = EffectItem::to<Effect::EffectItemColor>(item);
            // Packs the channels the way the constructor unpacks them: 255, 128, 0 becomes
            // 0xFF8000.
            put(std::int32_t(color.red) << 16 | std::int32_t(color.green) << 8 | std::int32_t(color.blue));
            break;
        }
        case Effect::EffectItemType::Select: put(EffectItem::to<Effect::EffectItemSelect>(item).value); break;
        // Stores the address of the item's own bytes, not a copy, so the record is good only until
        // that storage moves.
        case Effect::EffectItemType::Data: put(EffectItem::to<Effect::EffectItemData>(item).bytes.data()); break;
        case Effect::EffectItemType::Button:
        case Effect::EffectItemType::GroupLabel:
        case Effect::EffectItemType::Separator: break;
        default: throw System::makeException(kPlace, "invalid item type");
        }
        if (write.size != 0) {
            writes.push_back(write);
        }
    }
    // The records lie in the module's memory.
    System::guardedCall(
        [&writes] {
            for (const Write& write : writes) {
                std::memcpy(write.at, write.bytes, write.size);
            }
        },
        "updateTableItems", kPlace, plugin->faultLabel.c_str());
}

std::unique_ptr<Media::ResourceBuffer> FilterPluginEffect::inputVideo(Render::RenderVideoTargetObject& context)
{
    // Null means the plug-in starts without a picture and has to create one through writeImage.
    return callVideo(context, nullptr, "Plugin::FilterPluginEffect::inputVideo");
}

std::unique_ptr<Media::ResourceBuffer> FilterPluginEffect::filterVideo(Render::RenderVideoTargetObject& context,
                                                                       std::unique_ptr<Media::ResourceBuffer>&& image)
{
    return callVideo(context, std::move(image), "Plugin::FilterPluginEffect::filterVideo");
}

std::unique_ptr<Media::AudioBuffer> FilterPluginEffect::inputAudio(Render::RenderAudioTargetObject& context)
{
    return callAudio(context, nullptr, context.sampleCount, "Plugin::FilterPluginEffect::inputAudio");
}

std::unique_ptr<Media::AudioBuffer> FilterPluginEffect::filterAudio(Render::RenderAudioTargetObject& context,
                                                                    std::unique_ptr<Media::AudioBuffer>&& block)
{
    // An incoming block sets the length. The context's count is used without one, which matches
    // the block currentBlock would create.
    const std::int32_t samples = block ? block->sampleCount : context.sampleCount;
    return callAudio(context, std::move(block), samples, "Plugin::FilterPluginEffect::filterAudio");
}

std::unique_ptr<Media::ResourceBuffer> FilterPluginEffect::callVideo(Render::RenderVideoTargetObject& context,
                                                                     std::unique_ptr<Media::ResourceBuffer> image,
                                                                     const char* place)
{
    VideoCall call;
    call.image = std::move(image);
    call.record = {&call.scene, &call.object, readImage, writeImage, noTexture, noTexture};
    // The scene comes first, since fillObject takes the frame rate from it for the times.
    fillScene(call.scene, context.scene);
    fillObject(call.object, call.scene, context, serialId);
    call.object.width = call.image ? static_cast<std::int32_t>(call.image->width) : 0;
    call.object.height = call.image ? static_cast<std::int32_t>(call.image->height) : 0;
    call.object.flag = context.frameBuffer ? 1 : 0;
    const auto proc = plugin->table.func_proc_video;
    bool result = false;
    {
        // The item records are the plug-in's, shared by every instance and both object threads.
        std::lock_guard lock(plugin->callMutex);
        // Filling the records and calling the plug-in share one lock, otherwise another instance
        // could overwrite the values before the plug-in reads them.
        updateTableItems([&context](const EffectItem& item) {
            return EffectItem::to<Effect::EffectItemNumber>(item).getValue(context);
        });
        // Declared after the lock, so the slot is restored before the lock is released, also when
        // the guarded call raises.
        const CurrentCall current(currentVideo, call);
        FILTER_PROC_VIDEO* record = &call.record;
        result = System::guardedCall([proc, record] { return proc(record); }, "table.func_proc_video", place,
                                     plugin->faultLabel.c_str());
    }
    // A failure in a callback outweighs the plug-in's result, even if it returned true.
    if (call.failure) {
        std::rethrow_exception(call.failure);
    }
    // A false result discards the image, including one the plug-in has already written.
    return result ? std::move(call.image) : nullptr;
}

std::unique_ptr<Media::AudioBuffer> FilterPluginEffect::callAudio(Render::RenderAudioTargetObject& context,
                                                                  std::unique_ptr<Media::AudioBuffer> block,
                                                                  std::int32_t samples, const char* place)
{
    AudioCall call;
    call.contextSamples = context.sampleCount;
    call.record = {&call.scene, &call.object, readSamples, writeSamples};
    // Must be read before the block is moved away below. The 2 matches the stereo block
    // currentBlock creates.
    call.object.channel_num = block ? block->channels : 2;
    call.block = std::move(block);
    fillScene(call.scene, context.scene);
    fillObject(call.object, call.scene, context, serialId);
    call.object.sample_index = context.offsetInObject;
    // Without an object the total stays 0.
    if (context.object) {
        call.object.sample_total = objectSampleCount(call.scene.sample_rate, context.object->frame.start,
                                                     context.object->frame.end, call.scene.rate, call.scene.scale);
    }
    call.object.sample_num = samples;
    const auto proc = plugin->table.func_proc_audio;
    bool result = false;
    {
        std::lock_guard lock(plugin->callMutex);
        updateTableItems([&context](const EffectItem& item) {
            // Sound is evaluated for the object at the context's section time, where the video
            // call passes its whole context.
            return EffectItem::to<Effect::EffectItemNumber>(item).getValueFor(*context.object, context.sectionTime);
        });
        const CurrentCall current(currentAudio, call);
        FILTER_PROC_AUDIO* record = &call.record;
        result = System::guardedCall([proc, record] { return proc(record); }, "table.func_proc_audio", place,
                                     plugin->faultLabel.c_str());
    }
    if (call.failure) {
        std::rethrow_exception(call.failure);
    }
    // An input that returns true without reading or writing samples still gives null, because no
    // block was ever created.
    return result ? std::move(call.block) : nullptr;
}

}  // namespace Plugin
