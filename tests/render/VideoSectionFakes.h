/*
 * Test doubles that let a video render section run with recording effects in place of real ones. A
 * scene is built from objects that hold FakeEffect items, and each logged slot call writes a line
 * of text into one shared SlotLog, which the test compares afterwards. Entries are split by
 * calling thread, which shows what ran on Host's object thread and what ran on the thread that
 * made the log. Effects and builder hold the log by reference, so it must outlive them.
 */
#pragma once

// A worker for video sections with a real object thread, and recording effects
// under the names the section recognises.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "core/WorkerThread.h"
#include "effect/EffectBase.h"
#include "effect/item/EffectItemLayerRange.h"
#include "media/ResourceBuffer.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderVideoTargetObject.h"
#include "render/RenderVideoTargetObjectControls.h"
#include "render/VideoRenderSectionHost.h"

namespace SectionTest {

using Lines = std::vector<std::string>;

// Slot calls as "slot layer", one list for the render thread, one for the object thread.
struct SlotLog {
    // The thread that constructs the log counts as the render thread, so make it on the thread
    // that drives the section.
    std::thread::id renderThread = std::this_thread::get_id();
    std::mutex mutex;
    std::vector<std::string> render;
    std::vector<std::string> object;

    // A call from a thread other than renderThread lands in object. The lock covers writing only;
    // the lists are public, so read them once the posted tasks have finished.
    void add(const std::string& entry)
    {
        std::lock_guard lock(mutex);
        (std::this_thread::get_id() == renderThread ? render : object).push_back(entry);
    }
};

// Answers the section from public fields, so a test can change an answer between frames by
// assigning to the field.
class Host : public Render::VideoRenderSectionHost {
public:
    Host() { objectThread.slots.setMax(8); }
    // This body runs before the members are destroyed, so the thread is told to stop while
    // lastImage and the flags still exist. They are declared after objectThread and would
    // otherwise be destroyed before it.
    ~Host() override { objectThread.stop(); }

    std::unordered_set<std::int32_t>& activeSceneKeys() override { return keys; }
    void postObjectTask(std::function<void()> task) override { objectThread.postTask(0, task); }
    // Hands out the owning pointer itself, so the section can put an image in or take it out and
    // the test sees what remains in lastImage.
    std::unique_ptr<Media::ResourceBuffer>& lastObjectImage() override { return lastImage; }
    std::array<float, 4> clippingMaskColor() const override { return mask; }
    bool visibleClippingObject() const override { return visibleClipping; }
    bool showsCameraGrid() const override { return grid; }
    bool inCameraFreeView() const override { return freeView; }

    // The 8 is a starting bucket count, not a key: the set begins empty.
    std::unordered_set<std::int32_t> keys = std::unordered_set<std::int32_t>(8);
    Worker::WorkerThread objectThread{"RenderObjectWorkerVideo"};
    std::unique_ptr<Media::ResourceBuffer> lastImage;
    std::array<float, 4> mask{0.0f, 0.0f, 0.0f, 0.0f};
    bool visibleClipping = true;
    bool grid = true;
    bool freeView = false;
};

// The layer of the object whose effect is called.
inline std::string at(const char* slot, const Render::RenderVideoTargetObject& context)
{
    // A context without an object is logged as layer -1 instead of dereferencing null: "pre 3" for
    // layer 3, "pre -1" for none.
    return std::string(slot) + " " + std::to_string(context.object ? context.object->layer : -1);
}

// Each logged slot writes its entry first and then runs the test's hook, if one is set. The hook
// runs on the calling thread after the log's lock is released, so it may add entries itself.
class FakeEffect : public Effect::EffectBase {
public:
    FakeEffect(SlotLog& log, const wchar_t* name, std::uint8_t kind)
        : EffectBase(name, kind, Effect::EffectMedia::Video), log(log)
    {
    }
    // No second instance can be had from a fake; code that needs a new effect from create() gets
    // null.
    std::shared_ptr<EffectBase> create() override { return nullptr; }
    Effect::EffectItemLayerRange& getLayerRange() override { return range; }

    void preInputVideo(Render::RenderVideoTargetObject& context) override
    {
        log.add(at("pre", context));
        if (onPreInput) {
            onPreInput(context);
        }
    }
    std::unique_ptr<Media::ResourceBuffer> inputVideo(Render::RenderVideoTargetObject& context) override
    {
        // The frame follows the layer, so layer 2 at frame 15 reads "input 2@15".
        log.add(at("input", context) + "@" + std::to_string(context.frame));
        // Without makeImage the result is a 0 by 0 buffer, not null, so an input without a hook
        // still delivers an image object.
        return makeImage ? makeImage() : std::make_unique<Media::ResourceBuffer>(0, 0);
    }
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override
    {
        log.add(at("filter", context));
        // On this path image is not moved from, so the caller's pointer still owns its buffer
        // although the result is null.
        if (dropsImage) {
            return nullptr;
        }
        // Passes the same buffer on; ownership moves from the argument to the result and no pixels
        // are copied.
        return std::move(image);
    }
    void outputVideo(Render::RenderVideoTargetObject& context, Media::RenderBuffer& target,
                     std::unique_ptr<Media::ResourceBuffer>&& image) override
    {
        // The flags are appended in a fixed order, for example "output 4 aside camera". The target
        // is compared by address, so while sceneTarget is null each output is marked " aside".
        log.add(at("output", context) + (&target == sceneTarget ? "" : " aside") +
                (context.view.composite ? " composite" : "") + (context.view.camera ? " camera" : ""));
        if (onOutput) {
            // The image is dereferenced only here, so with onOutput set the section must pass a
            // non-null image.
            onOutput(context, target, *image);
        }
    }
    Render::RenderVideoTargetObjectView getOutputView(Render::RenderVideoTargetObject& context) override
    {
        // Works on a copy, so the context keeps its own view. Depth and alpha replace the old
        // values rather than adding to them, and the call is not logged.
        Render::RenderVideoTargetObjectView view = context.view;
        view.position[2] = depth;
        view.alpha = alpha;
        return view;
    }
    void controlVideo(Render::RenderVideoTargetObject& context) override { log.add(at("control", context)); }
    void anchorPass(Render::RenderVideoTargetObject& context, std::int32_t, std::int32_t) override
    {
        log.add(at("anchor", context) + (context.placementChanged ? " placed" : ""));
    }

    SlotLog& log;
    Effect::EffectItemLayerRange range{items, L"対象レイヤー数", 0, 0, 1000, true};
    bool dropsImage = false;
    float depth = 0.0f;
    float alpha = 1.0f;
    const Media::RenderBuffer* sceneTarget = nullptr;
    std::function<void(Render::RenderVideoTargetObject&)> onPreInput;
    std::function<std::unique_ptr<Media::ResourceBuffer>()> makeImage;
    std::function<void(Render::RenderVideoTargetObject&, Media::RenderBuffer&, Media::ResourceBuffer&)> onOutput;
};

// "グループ制御" with a world matrix that moves by (dx, 0, 0).
class FakeGroup : public FakeEffect, public Render::GroupTransform {
public:
    explicit FakeGroup(SlotLog& log) : FakeEffect(log, L"グループ制御", Effect::EffectKind::Control) {}
    Platform::Math::Matrix getWorldMatrix(const Render::RenderVideoTargetObject&) override
    {
        // With dx at 0 this is the identity, so a group moves nothing until the test sets dx.
        return Platform::Math::translation(dx, 0.0f, 0.0f);
    }
    Platform::Math::Matrix getViewMatrix(const Render::RenderVideoTargetObject& context) override
    {
        // Depends on the scene's size, so context.scene must be set. In a SceneBuilder scene the
        // last two arguments are 64 and 48.
        return Render::RenderVideoTargetObject::getScreenMatrix({}, float(context.scene->width),
                                                              float(context.scene->height));
    }
    Platform::Math::Quaternion getRotation(const Render::RenderVideoTargetObject&) override { return rotation; }

    float dx = 0.0f;
    Platform::Math::Quaternion rotation;
};

// "カメラ制御" looking along +z from (0, 0, −1024) with the screen's perspective.
class FakeCamera : public FakeEffect, public Render::CameraTransform {
public:
    explicit FakeCamera(SlotLog& log) : FakeEffect(log, L"カメラ制御", Effect::EffectKind::Control) {}
    Platform::Math::Matrix getViewProjectionMatrix(const Render::RenderVideoTargetObject& context) override
    {
        return Render::RenderVideoTargetObject::getScreenMatrix({}, float(context.scene->width),
                                                              float(context.scene->height));
    }
    // The fourth component is 1 because the eye is a point; direction has 0 there, so a
    // translation would not change it.
    Platform::Math::Vector4 getEye(const Render::RenderVideoTargetObject&) override { return {0, 0, -1024, 1}; }
    Platform::Math::Vector4 getDirection(const Render::RenderVideoTargetObject&) override { return direction; }
    float getTilt(const Render::RenderVideoTargetObject&) override { return tilt; }

    Platform::Math::Vector4 direction{0.0f, 0.0f, 1.0f, 0.0f};
    float tilt = 0.0f;
};

// Scene building: objects are filed directly, as a loaded project files them.
struct SceneBuilder {
    explicit SceneBuilder(SlotLog& log) : log(log), scene(std::make_shared<Edit::Scene>(3, 0))
    {
        // FakeGroup and FakeCamera compute their matrices from these two sizes, so changing them
        // changes the expected positions.
        scene->width = 64;
        scene->height = 48;
    }

    std::shared_ptr<Edit::Object> add(std::int32_t layer, std::vector<std::shared_ptr<FakeEffect>> effects,
                                      std::int32_t start = 0, std::int32_t end = 100)
    {
        auto object = std::make_shared<Edit::Object>(layer, start, end);
        for (auto& effect : effects) {
            // The order of the argument becomes the order of the effect list.
            object->effects.list.push_back(effect);
        }
        auto& entry = scene->layers.ensureLayer(layer);
        // Objects are appended as they come, with no sorting by start frame and no check for
        // overlap.
        entry.objects.push_back(object);
        // Only ever raised: adding layer 5 and then layer 2 leaves lastLayer at 5.
        scene->layers.lastLayer = std::max(scene->layers.lastLayer, layer);
        return object;
    }
    std::shared_ptr<FakeEffect> effect(const wchar_t* name, std::uint8_t kind)
    {
        auto made = std::make_shared<FakeEffect>(log, name, kind);
        // The target is copied now, so set the builder's target before making effects; a later
        // change does not reach those already made.
        made->sceneTarget = target;
        return made;
    }
    // An input with its output, and the filters given.
    std::shared_ptr<Edit::Object> input(std::int32_t layer, std::int32_t filters = 0)
    {
        // The output stands second and filters follow it: two filters give input, output, filter,
        // filter.
        std::vector<std::shared_ptr<FakeEffect>> list{effect(L"テスト入力", Effect::EffectKind::Input),
                                                      effect(L"テスト出力", Effect::EffectKind::Output)};
        for (std::int32_t i = 0; i < filters; ++i) {
            list.push_back(effect(L"テストフィルタ", Effect::EffectKind::Filter));
        }
        return add(layer, list);
    }
    std::shared_ptr<Edit::Object> filterObject(std::int32_t layer)
    {
        return add(layer, {effect(L"テストフィルタ", Effect::EffectKind::Filter)});
    }
    // A control with its range; a group carries a filter when asked.
    template <class Control = FakeEffect>
    std::shared_ptr<Edit::Object> control(std::int32_t layer, const wchar_t* name, std::int32_t range,
                                          bool withFilter = false)
    {
        std::shared_ptr<FakeEffect> first;
        // Must be decided at compile time: FakeEffect has no constructor that takes the log alone,
        // so the other branch would not compile for it.
        if constexpr (std::is_same_v<Control, FakeEffect>) {
            first = effect(name, Effect::EffectKind::Control);
        } else {
            // Such a type brings its own name and kind, so name then matters only for the
            // controlObject choice below. It does not pass through effect(), so its sceneTarget
            // stays null.
            first = std::make_shared<Control>(log);
        }
        first->range.value = range;
        std::vector<std::shared_ptr<FakeEffect>> list{first};
        if (withFilter) {
            list.push_back(effect(L"テストフィルタ", Effect::EffectKind::Filter));
        }
        auto object = add(layer, list);
        // The wstring makes this a comparison of text; two plain pointers would be compared by
        // address.
        object->effects.controlObject = std::wstring(name) != L"部分フィルタ";
        return object;
    }

    SlotLog& log;
    std::shared_ptr<Edit::Scene> scene;
    const Media::RenderBuffer* target = nullptr;
};

}  // namespace SectionTest
