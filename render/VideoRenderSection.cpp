/*
 * Walks a scene's layers in rising order on the calling thread and turns them into tasks for the
 * host's object thread. One context is updated from layer to layer and copied into the tasks that
 * draw objects or run controls, because the walk moves on before they execute. Groups, cameras,
 * time controls, composites and clipping each cover a range of layers and are closed once the walk
 * has passed their end. Leading steps may be held back and posted as one kept frame, so other work
 * has to go through post, which releases the held steps first and so preserves the drawing order.
 */
#include "render/VideoRenderSection.h"

#include "core/Exception.h"
#include "core/Log.h"
#include "effect/EffectBase.h"
#include "effect/item/EffectItemLayerRange.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ShaderResource.h"
#include "platform/gpu/ContextScope.h"
#include "project/LayerObjectManager.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/KeptFrame.h"
#include "render/RenderVideoTargetObjectControls.h"
#include "render/SectionObjects.h"
#include "render/VideoRenderSectionHost.h"

#include <algorithm>
#include <cstring>

namespace Render {

namespace {

// An object's first effect is compared with these names to choose its branch in layerStep;
// flushCamera compares the second effect with the output name.
const wchar_t* const kGroupControl = L"グループ制御";
const wchar_t* const kCameraControl = L"カメラ制御";
const wchar_t* const kTimeControl = L"時間制御(オブジェクト)";
const wchar_t* const kObjectComposite = L"画像合成(オブジェクト)";
const wchar_t* const kFrameBufferOutput = L"基本出力";
const wchar_t* const kFilterObject = L"フィルタオブジェクト";
constexpr std::int32_t kSubFrameKeyOffset = 1000000000;
// The clip-compose pass mixes by the layer's alpha; the tint is drawn "over".
constexpr std::size_t kBlendByLayerAlpha = 5;
constexpr std::size_t kBlendOver = 0;

}  // namespace

void checkSceneSettings(const Edit::Scene& scene)
{
    if (scene.width < 1 || scene.height < 1 || scene.videoRate < 1 || scene.videoScale < 1 || scene.audioRate < 1) {
        throw System::makeException("Render::checkSceneSettings", "invalid scene settings.");
    }
}

// Scene 3 gets key 3 for a whole frame and 1000000003 for a sub-frame, so a sub-frame section of a
// scene can open while its whole-frame section is still being walked without counting as
// recursion.
std::int32_t VideoRenderSection::sceneKey(const Edit::Scene& scene, bool subFrame)
{
    return scene.id + (subFrame ? kSubFrameKeyOffset : 0);
}

// State of one pass over the layers. It belongs to the render thread; posted tasks work on copies,
// shared pointers and the target or host they captured, not on the walk itself.
struct VideoRenderSection::Walk {
    // A group stays listed through lastLayer, inclusive. The last entry still listed is the
    // innermost one and becomes the current group.
    struct GroupEntry {
        std::shared_ptr<Edit::Object> object;
        std::int32_t lastLayer;
    };
    // Clipping objects are drawn into layer, while snapshot keeps the target as it was before the
    // first of them. Posted tasks share ownership of both, so the walk can drop its own references
    // before those tasks have run.
    struct Clipping {
        std::shared_ptr<Media::RenderBuffer> layer;
        std::shared_ptr<Media::ResourceBuffer> snapshot;
        // 0: not yet known.
        std::int32_t lastLayer = 0;
    };
    // The context as it stood at the composite object's layer, kept for the draw that follows at
    // the end of its range. It is set and cleared together with context.view.composite.
    struct Composite {
        std::unique_ptr<RenderVideoTargetObject> saved;
        std::int32_t lastLayer = 0;
    };
    // A task of a step held back while every step so far draws the same at every frame.
    struct Held {
        std::function<void()> task;
        // A draw's stored picture; none for a filter object.
        std::wstring path;
        bool draw = false;
    };

    Walk(VideoRenderSectionHost& worker, Edit::Scene& scene, Media::RenderBuffer& target, bool subFrame, double time)
        : worker(worker), scene(scene), target(target), subFrame(subFrame), time(time)
    {
    }
    // Takes the key out when run throws; after a normal walk the constructor has already erased it
    // and cleared the flag.
    ~Walk()
    {
        if (inserted) {
            worker.activeSceneKeys().erase(key);
        }
    }

    void run(std::int32_t frame, std::int32_t maxLayer);
    void layerStep(std::int32_t i);
    void releaseTimeControl();
    void runControl(const std::shared_ptr<Edit::Object>& object, RenderVideoTargetObject& context);
    void drawObject(const std::shared_ptr<Edit::Object>& object, RenderVideoTargetObject& context);
    void drawClippingObject(const std::shared_ptr<Edit::Object>& object, RenderVideoTargetObject& context);
    void applyLayerMatrix(std::int32_t layer);
    void flushComposite();
    // A camera flushed to resume after a whole-frame control keeps its lights for the rest of its range.
    void flushCamera(bool resume = false);
    void finishClipping();
    // Every task goes after the held ones.
    void post(std::function<void()> task)
    {
        releaseHeld();
        worker.postObjectTask(std::move(task));
    }
    // Posts what was held: the steps up to the last filter object among them as one kept frame,
    // the rest as they are. Nothing is held from then on in this section.
    void releaseHeld();

    VideoRenderSectionHost& worker;
    Edit::Scene& scene;
    Media::RenderBuffer& target;
    const bool subFrame;
    const double time;
    std::int32_t key = 0;
    bool inserted = false;
    // The running context: whatever one layer sets here stays for the next unless layerStep resets
    // it.
    RenderVideoTargetObject context;
    std::vector<DeferredObject> deferred;
    std::vector<GroupEntry> groups;
    Clipping clipping;
    Composite composite;
    std::int32_t timeControlLastLayer = 0;
    double timeControlTime = 0.0;
    // Can turn true once, in run, and goes back to false for good at the first release.
    bool holding = false;
    std::vector<Held> held;
    // What the held steps draw, in order.
    std::string heldKey;
    // The held steps up to the last filter object, its key and owner.
    std::size_t covered = 0;
    std::string coveredKey;
    std::uint64_t coveredOwner = 0;
};

// Posts the clear, registers the scene, walks the layers and closes whatever ranges are still
// open. The clear comes before the recursion check, so a scene that contains itself still leaves a
// defined background in its target instead of old pixels.
void VideoRenderSection::Walk::run(std::int32_t frame, std::int32_t maxLayer)
{
    context.scene = &scene;
    context.frame = frame;
    context.time = frame;
    context.baseFrame = frame;
    context.view.target = &target;
    context.deferredList = &deferred;
    context.worker = &worker;

    const auto width = std::uint32_t(scene.width);
    const auto height = std::uint32_t(scene.height);
    const auto& b = scene.background;
    // Colour is premultiplied by alpha: {1.0, 0.5, 0.0, 0.5} is cleared as {0.5, 0.25, 0.0, 0.5}.
    const std::array<float, 4> background{b[0] * b[3], b[1] * b[3], b[2] * b[3], b[3]};
    Media::RenderBuffer* const frameTarget = &target;
    post([frameTarget, width, height, background] {
        frameTarget->createTexture2D(width, height, Media::ResourceBuffer::Overwritten{});
        Platform::Gpu::ContextScope scope(*frameTarget->Direct3D.device);
        frameTarget->Direct3D.context->clearRenderTargetView(frameTarget->createRenderTargetView(), background.data());
    });

    key = sceneKey(scene, subFrame);
    auto& keys = worker.activeSceneKeys();
    // A failed insert means an enclosing section of the same scene is still open. Leaving here
    // with inserted false matters: otherwise this walk would erase the key that the outer one
    // owns.
    if (!keys.insert(key).second) {
        System::Log::warn("Render::RenderWorkerBase::RenderSection::RenderSection", "recursive scene. index=%d num=%d",
                          key, int(keys.size()));
        return;
    }
    inserted = true;
    // A constant copy, because the worker's set may be touched by the render thread only and
    // changes as sections open and close, while the contexts carrying this list travel to the
    // object thread.
    context.openScenes = std::make_shared<const std::vector<std::int32_t>>(keys.begin(), keys.end());
    // Handles are collected by drawing; a sub-frame is drawn once.
    holding = !subFrame && context.anchors == nullptr && KeptFrame::describeFrame(scene, target, heldKey);

    const std::int32_t last = std::min(scene.layers.lastLayer, maxLayer);
    try {
        for (std::int32_t i = 0; i <= last; ++i) {
            layerStep(i);
        }
    } catch (...) {
        // Steps walked before the failure are still posted, so they are not lost with the walk.
        releaseHeld();
        throw;
    }
    // The order matters: a finished composite may still join the camera's deferred list or the
    // clipping layer, the camera then draws that list, and clipping is composed when nothing more
    // can be drawn under it.
    flushComposite();
    flushCamera();
    finishClipping();

    VideoRenderSectionHost* const host = &worker;
    // Even if no earlier step posted anything after the clear, post hands over the held steps
    // here, ahead of the final flush.
    post([host, frameTarget] {
        host->lastObjectImage().reset();
        Platform::Gpu::ContextScope scope(*frameTarget->Direct3D.device);
        frameTarget->Direct3D.context->flush();
    });
}

// Returns the walk to the base frame, so later layers are looked up and drawn at the time the
// section was opened for.
void VideoRenderSection::Walk::releaseTimeControl()
{
    context.timeControl.reset();
    timeControlLastLayer = 0;
    context.frame = context.baseFrame;
    context.time = context.baseFrame;
}

// Handles one layer in a fixed order: settle the time, find the object at that time, close ranges
// that ended below this layer, then act on the object's first effect. The time has to come first
// because it decides which object the layer shows.
void VideoRenderSection::Walk::layerStep(std::int32_t i)
{
    // The last layer is inclusive: a time control reaching to layer 5 still rules layer 5 and is
    // released at layer 6.
    if (context.timeControl && timeControlLastLayer != 0 && timeControlLastLayer < i) {
        releaseTimeControl();
    }
    // Undoes the object-specific time that the previous layer left behind, so that each lookup
    // starts from the same frame.
    if (subFrame) {
        const double at = context.timeControl ? timeControlTime : double(context.baseFrame);
        context.time = at;
        context.frame = std::int32_t(at);
    }
    const auto& entry = scene.layers.getEntry(i);
    if (entry.layer && entry.layer->hide) {
        return;
    }
    const std::shared_ptr<Edit::Object> object = entry.getObjectAt(context.frame);
    if (!object || !takesPart(*object, isVideo)) {
        return;
    }
    // The time is capped at the object's end and the excess kept apart. For an object ending at
    // frame 99, time 99.5 gives time 99, frame 99 and 0.5 beyond; time 40.25 gives frame 40 and
    // nothing beyond.
    if (subFrame) {
        context.time = std::min(double(object->frame.end), time);
        context.frame = std::int32_t(context.time);
        context.timeBeyondFrame = time - context.time;
    }
    context.layer = i;
    context.view.layerMatrix.reset();

    // Layers that are hidden or have no object return above, so a range ending at layer 3 may be
    // closed only at layer 6, or by run after the last layer. The composite goes first, since its
    // final draw may belong to a camera or clipping range that ends on this same step.
    if (composite.lastLayer != 0 && composite.lastLayer < i) {
        flushComposite();
    }
    if (!groups.empty()) {
        // Nested groups fall back to the outer one: with ranges ending at layers 10 and 5, layer 6
        // drops the second and the first becomes current again.
        std::erase_if(groups, [i](const GroupEntry& group) { return group.lastLayer < i; });
        context.view.group = groups.empty() ? nullptr : groups.back().object;
    }
    // Affects this object alone, as the next object's step takes the group from the list again.
    if (!object->groupControl) {
        context.view.group.reset();
    }
    if (context.view.camera && rangeEnd(*context.view.camera) < i) {
        flushCamera();
    }
    if (clipping.lastLayer != 0 && clipping.lastLayer < i) {
        finishClipping();
    }

    Effect::EffectBase& first = firstEffect(*object);
    // Only a filter object or a plain draw may follow held steps, and each looks closer itself;
    // whatever else a step does comes after what they draw. Filters on layers of their own run in
    // the chains of the objects above them.
    const bool filterObject = first.kind == Effect::EffectKind::Control && named(first, kFilterObject);
    // A draw under a camera is deferred and one inside a composite or clipping depends on other
    // steps, so none of these counts as plain.
    const bool plainDraw = first.kind == Effect::EffectKind::Input && !named(first, kObjectComposite) &&
                           !object->clipping && !context.view.composite && !context.view.camera;
    const bool acts = first.kind == Effect::EffectKind::Control || first.kind == Effect::EffectKind::Input;
    if (acts && !filterObject && !plainDraw) {
        releaseHeld();
    }
    if (first.kind == Effect::EffectKind::Control) {
        // The first object that is not itself clipping, met after the clipping layer was opened,
        // fixes how far the clipping reaches. The composite and plain branches below do the same.
        if (clipping.layer && clipping.lastLayer == 0) {
            clipping.lastLayer = ownRangeEnd(*object);
        }
        if (named(first, kGroupControl)) {
            if (auto* group = dynamic_cast<GroupTransform*>(&first)) {
                // The enclosing group is recorded before this one becomes current; -1 stands for
                // no parent.
                group->parentGroupLayer = context.view.group ? context.view.group->layer : -1;
            }
            runControl(object, context);
            context.view.group = object;
            groups.push_back({object, rangeEnd(*object)});
        } else if (named(first, kCameraControl)) {
            // Objects deferred for an earlier camera have to be drawn with that camera before the
            // new one takes over.
            flushCamera();
            runControl(object, context);
            context.view.camera = object;
        } else if (named(first, kTimeControl)) {
            if (subFrame) {
                return;
            }
            // The new control starts from the base frame instead of stacking on the time set by
            // the previous one.
            if (context.timeControl) {
                releaseTimeControl();
            }
            context.object = object;
            context.updateSectionTime();
            // Runs at once on the render thread and posts no control task, because the resulting
            // context.time is needed for finding the objects on the layers that follow.
            first.preInputVideo(context);
            context.timeControl = object;
            timeControlTime = context.time;
            timeControlLastLayer = ownRangeEnd(*object);
        } else if (first.sceneChange) {
            // A whole-frame control must find the deferred objects already drawn. The camera is
            // therefore flushed, the control run, and the same camera put back for the remaining
            // layers of its range.
            const std::shared_ptr<Edit::Object> camera = context.view.camera;
            flushCamera(true);
            runControl(object, context);
            context.view.camera = camera;
            context.cameraResumed = camera != nullptr;
        } else {
            runControl(object, context);
        }
        return;
    }
    if (first.kind != Effect::EffectKind::Input) {
        return;
    }
    // A composite object is drawn twice: now, before the objects in its range, and again from the
    // saved context in flushComposite. The layer's offset is set after the first draw, so it acts
    // on the saved copy and not on this draw.
    if (named(first, kObjectComposite)) {
        drawObject(object, context);
        if (!object->clipping) {
            if (clipping.layer && clipping.lastLayer == 0) {
                clipping.lastLayer = ownRangeEnd(*object);
            }
            if (!context.view.camera) {
                applyLayerMatrix(i);
            }
        }
        // Copied before view.composite is set, so the closing draw does not see itself as part of
        // a composite.
        composite.saved = std::make_unique<RenderVideoTargetObject>(context);
        composite.lastLayer = ownRangeEnd(*object);
        context.view.composite = object;
    } else if (object->clipping) {
        drawClippingObject(object, context);
    } else if (context.view.composite) {
        // Objects inside the range move by the composite layer's offset, not by that of their own
        // layer.
        context.view.layerMatrix = composite.saved->view.layerMatrix;
        drawObject(object, context);
    } else {
        if (clipping.layer && clipping.lastLayer == 0) {
            clipping.lastLayer = ownRangeEnd(*object);
        }
        if (context.view.camera) {
            // The whole context is copied so that time, group and layer are those of this step.
            // The depth is a placeholder that flushCamera replaces for the entries it sorts.
            deferred.push_back({context, object, 1e9f});
        } else {
            applyLayerMatrix(i);
            drawObject(object, context);
        }
    }
}

// Prepares the control on the render thread, then holds or posts a task that runs it on a private
// copy of the context. The copy is needed because the walk changes the context for the next layer
// before the object thread gets to the task.
void VideoRenderSection::Walk::runControl(const std::shared_ptr<Edit::Object>& object,
                                          RenderVideoTargetObject& current)
{
    current.object = object;
    current.updateSectionTime();
    Effect::EffectBase& first = firstEffect(*object);
    // Decided before the control's own preparation, which may post work of its own.
    const bool hold = holding && KeptFrame::describeFilterObject(current, target, heldKey);
    if (!hold) {
        releaseHeld();
    }
    first.preInputVideo(current);
    auto copy = std::make_shared<RenderVideoTargetObject>(current);
    VideoRenderSectionHost* const host = &worker;
    // Capturing the clipping layer keeps it alive until the task has run, even if clipping is
    // closed in the meantime.
    auto task = [host, copy, keep = clipping.layer] {
        host->lastObjectImage().reset();
        Effect::EffectBase& control = firstEffect(*copy->object);
        control.controlVideo(*copy);
        if (copy->anchors != nullptr) {
            copy->placementChanged = true;
            control.anchorPass(*copy, 0, 0);
        }
    };
    if (hold) {
        // Everything held so far, this control included, becomes part of the kept frame. The key
        // is copied here because draws held later extend heldKey but must not count towards the
        // kept picture.
        held.push_back({std::move(task), {}, false});
        covered = held.size();
        coveredKey = heldKey;
        coveredOwner = KeptFrame::ownerOf(current);
    } else {
        post(std::move(task));
    }
    current.chain.reset();
}

// Builds the object's effect chain and then the group's, prepares them on the render thread and
// leaves running the chain to the object thread. The chain is dropped from the context on success
// and on failure alike, so it cannot reach the next object.
void VideoRenderSection::Walk::drawObject(const std::shared_ptr<Edit::Object>& object,
                                          RenderVideoTargetObject& current)
{
    current.object = object;
    current.updateSectionTime();
    current.buildObjectChain(Effect::EffectMedia::Video);
    current.buildGroupChain();
    // Decided before the chain's preparation, which may post work of its own.
    std::wstring path;
    const bool hold = holding && KeptFrame::describeDraw(current, target, heldKey, path);
    if (!hold) {
        releaseHeld();
    }
    try {
        current.preInputVideo();
    } catch (...) {
        current.chain.reset();
        throw;
    }
    auto copy = std::make_shared<RenderVideoTargetObject>(current);
    if (hold) {
        // No clipping layer needs keeping here: opening one goes through post, which ends the
        // holding.
        held.push_back({[copy] { copy->runChain(); }, std::move(path), true});
    } else {
        // The clipping layer a copy may draw into lives until its task ran.
        post([copy, keep = clipping.layer] { copy->runChain(); });
    }
    current.chain.reset();
}

// With draws A and B, filter F and draw C held, covered is 3. The queue then receives restore, A,
// B, F, keep and C, and the run is given the paths of A and B. Without a filter object nothing is
// covered and the draws are posted unchanged.
void VideoRenderSection::Walk::releaseHeld()
{
    if (!holding) {
        return;
    }
    // Cleared first, so a later call returns at once. Tasks below go straight to the worker, as
    // post would only come back here.
    holding = false;
    std::vector<Held> steps = std::move(held);
    held.clear();
    if (covered > 0) {
        std::vector<std::wstring> paths;
        for (std::size_t i = 0; i < covered; ++i) {
            if (steps[i].draw) {
                paths.push_back(steps[i].path);
            }
        }
        // Shared by the restore, step and keep tasks, which rely on being queued in that order; it
        // lives until the last of them is done.
        auto run = std::make_shared<KeptFrame::Run>(coveredOwner, std::move(coveredKey), std::move(paths));
        Media::RenderBuffer* const frameTarget = &target;
        VideoRenderSectionHost* const host = &worker;
        worker.postObjectTask([run, frameTarget, host] {
            // As the filter object's own task would leave it.
            if (run->restore(*frameTarget)) {
                host->lastObjectImage().reset();
            }
        });
        for (std::size_t i = 0; i < covered; ++i) {
            worker.postObjectTask(
                [run, task = std::move(steps[i].task), draw = steps[i].draw] { run->step(task, draw); });
        }
        worker.postObjectTask([run, frameTarget] { run->keep(*frameTarget); });
    }
    for (std::size_t i = covered; i < steps.size(); ++i) {
        worker.postObjectTask(std::move(steps[i].task));
    }
}

// The first clipping object opens the layer and takes the snapshot; further ones before the
// clipping is finished draw into the same layer.
void VideoRenderSection::Walk::drawClippingObject(const std::shared_ptr<Edit::Object>& object,
                                                  RenderVideoTargetObject& current)
{
    if (!clipping.layer) {
        auto& service = Media::Direct3DService::Get();
        // Only the empty buffers are made here. Their textures are created in the task, where the
        // target already has its size and the content drawn so far.
        clipping.snapshot = std::make_shared<Media::ResourceBuffer>(0, 0, service.pixelFormat);
        clipping.layer = std::make_shared<Media::RenderBuffer>(service.maskFormat, 1, 0);
        clipping.lastLayer = 0;
        Media::RenderBuffer* const frameTarget = &target;
        post([frameTarget, snapshot = clipping.snapshot, layer = clipping.layer] {
            const std::uint32_t width = std::min(frameTarget->width, Media::ResourceBuffer::kMaxSize);
            const std::uint32_t height = std::min(frameTarget->height, Media::ResourceBuffer::kMaxSize);
            if (snapshot->width != width || snapshot->height != height || !snapshot->texture) {
                snapshot->releaseTexture();
                snapshot->width = width;
                snapshot->height = height;
                snapshot->createTexture2D();
            }
            layer->createTexture2D(frameTarget->width, frameTarget->height, Media::ResourceBuffer::Overwritten{});
            Platform::Gpu::ContextScope scope(*frameTarget->Direct3D.device);
            auto& gpu = *frameTarget->Direct3D.context;
            // Direct3D copies a whole resource only between textures of equal sample count, so a
            // multisampled target has to be resolved into the snapshot.
            if (frameTarget->sampleCount == 1) {
                gpu.copyResource(snapshot->texture, frameTarget->texture);
            } else {
                gpu.resolveSubresource(snapshot->texture, frameTarget->texture, frameTarget->format);
            }
            const float transparent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            gpu.clearRenderTargetView(layer->createRenderTargetView(), transparent);
        });
    }
    // The copy redirects this object alone; the caller's context keeps drawing to its own target.
    RenderVideoTargetObject onLayer = current;
    onLayer.view.target = clipping.layer.get();
    drawObject(object, onLayer);
    context.clippingButtonPending = false;
}

// Turns the layer's pixel offset into clip space, which is 2 units wide and has y pointing up. In
// a 1920 by 1080 scene, x 96 and y 54 give 0.1 and -0.1. The constructor has already rejected a
// width or height below 1.
void VideoRenderSection::Walk::applyLayerMatrix(std::int32_t layer)
{
    const auto& entry = scene.layers.getEntry(layer);
    // No matrix at all stands for no offset, so unmoved layers carry none.
    if (!entry.layer || (entry.layer->x == 0 && entry.layer->y == 0)) {
        context.view.layerMatrix.reset();
        return;
    }
    auto matrix = std::make_shared<LayerMatrix>();
    matrix->matrix = Platform::Math::translation(2.0f * float(entry.layer->x) / float(scene.width),
                                                 -2.0f * float(entry.layer->y) / float(scene.height), 0.0f);
    matrix->x = entry.layer->x;
    matrix->y = entry.layer->y;
    context.view.layerMatrix = std::move(matrix);
}

// Ends the composite's range by drawing its object a second time from the saved context. The state
// is cleared beforehand, and the draw goes to the clipping layer, the camera's deferred list or
// the target, depending on the object and on whether a camera is active.
void VideoRenderSection::Walk::flushComposite()
{
    if (!context.view.composite) {
        return;
    }
    std::unique_ptr<RenderVideoTargetObject> saved = std::move(composite.saved);
    composite.lastLayer = 0;
    context.view.composite.reset();
    if (saved) {
        const std::shared_ptr<Edit::Object> object = saved->object;
        if (object->clipping) {
            drawClippingObject(object, *saved);
        } else if (context.view.camera) {
            deferred.push_back({*saved, object, 1e9f});
        } else {
            drawObject(object, *saved);
        }
    }
}

// Splits the deferred objects into those placed in the camera's space, which are sorted and drawn
// before the camera's control, and flat ones, which follow without a camera in the order they were
// deferred. The camera's control thus runs twice: at its own layer with no camera in the view, and
// here with itself as the camera.
void VideoRenderSection::Walk::flushCamera(bool resume)
{
    if (!context.view.camera) {
        return;
    }
    std::vector<DeferredObject> depthList;
    std::vector<DeferredObject> flatList;
    for (auto& entry : deferred) {
        const Effect::EffectBase* output =
            entry.object->effects.list.size() > 1 ? entry.object->effects.list[1].get() : nullptr;
        if (entry.object->camera && !entry.object->clipping &&
            (output == nullptr || !named(*output, kFrameBufferOutput))) {
            depthList.push_back(std::move(entry));
        } else {
            entry.context.view.camera.reset();
            flatList.push_back(std::move(entry));
        }
    }
    deferred.clear();
    for (auto& entry : depthList) {
        RenderVideoTargetObject& saved = entry.context;
        // The copy was made before the context was given this object, so object and section time
        // must be set before the placement is asked for.
        saved.object = entry.object;
        saved.updateSectionTime();
        const RenderVideoTargetObjectView placed = saved.getOutputView();
        const Platform::Math::Matrix matrix =
            Platform::Math::multiply(saved.getWorldMatrix(placed), saved.getViewMatrix(placed));
        const Platform::Math::Vector4 origin = Platform::Math::transform({0.0f, 0.0f, 0.0f, 1.0f}, matrix);
        // Larger values are drawn first: with w at 1, z of 2 gives -0.5 and is drawn before z of
        // 4, which gives -0.75.
        entry.depth = origin.w / origin.z - 1.0f;
        // Shifts translucent and blended objects behind the opaque ones in the order: 0.25 stays
        // for an opaque object, while a translucent one at 1.0 becomes -9999.
        if (placed.alpha < 1.0f || placed.blend != 0) {
            entry.depth += -10000.0f;
        }
    }
    // Stable, so objects of equal depth keep the order in which they were deferred.
    std::stable_sort(depthList.begin(), depthList.end(),
                     [](const DeferredObject& a, const DeferredObject& b) { return a.depth > b.depth; });
    Media::RenderBuffer* const frameTarget = &target;
    post([frameTarget] { frameTarget->clearAuxiliaryBuffers(); });
    for (auto& entry : depthList) {
        drawObject(entry.object, entry.context);
    }
    runControl(context.view.camera, context);
    if (!resume) {
        post([frameTarget] { frameTarget->clearLights(); });
    }
    context.view.camera.reset();
    context.cameraResumed = false;
    context.cameraButtonPending = false;
    for (auto& entry : flatList) {
        drawObject(entry.object, entry.context);
    }
}

// Mixes the snapshot into the target by the layer's alpha and, when handles are collected and the
// host asks for it, tints the clipping area.
void VideoRenderSection::Walk::finishClipping()
{
    if (!clipping.layer) {
        return;
    }
    // The settings are read now, on the render thread, and travel to the task by value.
    const bool tint = context.anchors != nullptr && worker.visibleClippingObject();
    const std::array<float, 4> mask = worker.clippingMaskColor();
    Media::RenderBuffer* const frameTarget = &target;
    post([frameTarget, layer = clipping.layer, snapshot = clipping.snapshot, tint, mask] {
        auto& shaders = Resource::ShaderResources::get();
        Platform::Gpu::ContextScope scope(*frameTarget->Direct3D.device);
        if (!snapshot->shaderResourceView) {
            snapshot->createShaderResourceView();
        }
        shaders.set->copyTwoShader.draw(*frameTarget, snapshot->shaderResourceView, layer->createShaderResourceView(),
                                        shaders.blendStates.state(kBlendByLayerAlpha));
        if (tint) {
            auto& gpu = *frameTarget->Direct3D.context;
            gpu.updateSubresource(shaders.set->sharedConstantBuffer, mask.data());
            gpu.psSetConstantBuffer(0, shaders.set->sharedConstantBuffer);
            shaders.set->colorByAlphaShader.draw(*frameTarget, layer->createShaderResourceView(),
                                                 shaders.blendStates.state(kBlendOver));
        }
    });
    // Also resets the last layer to unknown, so the next clipping object starts with a fresh layer
    // and snapshot.
    clipping = Clipping{};
}

VideoRenderSection::VideoRenderSection(VideoRenderSectionHost& worker, Edit::Scene& scene, std::int32_t frame,
                                       Media::RenderBuffer& target, ResourceCache* cache, Anchor::AnchorList* anchors,
                                       std::int32_t maxLayer, bool subFrame, double time)
    : walk_(std::make_unique<Walk>(worker, scene, target, subFrame, time))
{
    // Comes before run, which registers the key and divides by the scene's size.
    checkSceneSettings(scene);
    walk_->context.resourceCache = cache;
    walk_->context.anchors = anchors;
    walk_->run(frame, maxLayer);
    // The key is held for the walk only, not for the lifetime of this object; tasks still queued
    // have the list of open scenes in their contexts.
    if (walk_->inserted) {
        walk_->worker.activeSceneKeys().erase(walk_->key);
        walk_->inserted = false;
    }
}

// Defined here because Walk is an incomplete type in the header and its destructor is needed.
VideoRenderSection::~VideoRenderSection() = default;

}  // namespace Render
