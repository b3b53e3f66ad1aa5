/*
 * Replaces the image of the object a script is working on, or reports on a movie or text without
 * touching it. load picks a loader from a table by its first argument, or guesses one from a bare
 * name, and passes the stack index where the loader's own arguments begin. Loaders put their
 * result in the run's single image slot and return how many values they pushed; zero means
 * failure, which load turns into false. After other results load refreshes the object variables
 * and drops the pixel read-back.
 */
#include "script/ScriptLoadFunctions.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <cmath>
#include <stdexcept>
#include <unordered_map>

#include "core/CacheService.h"
#include "core/FileName.h"
#include "core/Log.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "media/ImageBuffer.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/SvgDocument.h"
#include "media/resource/ResourceService.h"
#include "plugin/InputFile.h"
#include "plugin/InputService.h"
#include "plugin/PluginHandleList.h"
#include "effect/EffectBase.h"
#include "project/Layer.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/ImageCache.h"
#include "render/RenderVideoTargetObject.h"
#include "render/ResourceCache.h"
#include "script/LuaCurrent.h"
#include "script/LuaFunctions.h"
#include "script/LuaInstance.h"
#include "script/ScriptPixelFunctions.h"
#include "script/ScriptBudget.h"
#include "script/ScriptRunContext.h"

namespace Script::LoadFunctions {

namespace {

using Loader = int (*)(Lua::lua_State* state, int first);

bool present(Lua::lua_State* state, int index)
{
    // Lua numbers a missing argument -1 and nil 0, so both count as absent, while false counts as
    // given.
    return lua().lua_type(state, index) > LUA_TNIL;
}

std::unique_ptr<Media::ResourceBuffer>& objectImage()
{
    return runImage();
}

void releaseImage()
{
    runImage().reset();
}

void setImage(std::unique_ptr<Media::ResourceBuffer> image)
{
    // The new image is already complete when the old one goes, so a loader may still read the old
    // one while it builds. The slot owns the image from here on.
    runImage().reset();
    runImage() = std::move(image);
}

int pushTrue(Lua::lua_State* state)
{
    lua().lua_pushboolean(state, 1);
    return 1;
}

// Seconds into the object at the current frame.
double objectTime()
{
    const Render::RenderVideoTargetObject& context = renderContext();
    const std::int32_t start = context.object ? context.object->frame.start : 0;
    const std::int32_t rate = context.scene != nullptr ? context.scene->videoRate : 0;
    const std::int32_t scale = context.scene != nullptr ? context.scene->videoScale : 1;
    // Without a scene the rate is 0 too, so this covers both that case and the division below.
    if (rate == 0) {
        return 0.0;
    }
    // Frame 90 of an object starting at 30, with no offset, at rate 30000 and scale 1001 gives 60
    // * 1001 / 30000 = 2.002 seconds.
    return static_cast<double>(context.frame - start - context.startOffset) * scale / rate;
}

Cache::ImageCache* imageCache()
{
    auto* caches = System::Singleton<Cache::CacheService>::getInstance();
    return caches != nullptr ? caches->getImageCache() : nullptr;
}

std::shared_ptr<Plugin::InputFile> videoFile(const std::wstring& path)
{
    auto* inputs = System::Singleton<Plugin::InputService>::getInstance();
    return inputs != nullptr ? inputs->getInputFile(path, Plugin::InputService::Video) : nullptr;
}

std::shared_ptr<Media::ImageBuffer> movieFrame(const std::wstring& path, double time)
{
    Cache::ImageCache* cache = imageCache();
    return cache != nullptr ? cache->getMovieFrame(path, 0, time) : nullptr;
}

std::unique_ptr<Media::ResourceBuffer> upload(const Media::ImageBuffer& picture)
{
    return std::make_unique<Media::ResourceBuffer>(picture, Media::YuvConvertOption{});
}

std::wstring fileArgument(Lua::lua_State* state, int index)
{
    // A missing or empty name gives an empty path. The loaders test for that first and return
    // before they touch the image, so the object keeps what it had.
    if (!present(state, index)) {
        return {};
    }
    const std::string name = checkString(state, index);
    return name.empty() ? std::wstring() : System::utf8ToWide(currentInstance().resolvePath(name).string());
}

std::int32_t clampTo(std::int64_t value, std::int64_t low, std::int64_t high)
{
    // std::clamp needs its bounds in order; raising the upper one to at least low makes an empty
    // range yield low. The clamp runs in 64 bits, before narrowing, so a huge script value cannot
    // wrap.
    return static_cast<std::int32_t>(std::clamp(value, low, std::max(low, high)));
}

// A rectangle inside its source image, in pixels. A width or height of 0 means there is nothing to
// copy, and the loaders treat that as a failure.
struct Region {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

Region readRegion(Lua::lua_State* state, int first, std::uint32_t width, std::uint32_t height)
{
    Region region;
    region.x = clampTo(checkInteger(state, first), 0, width);
    region.y = clampTo(checkInteger(state, first + 1), 0, height);
    // The size is limited to what remains beyond the origin, so x and y must be read first. In an
    // image 100 wide, x = 80 and width = 50 leave a width of 20; x = 150 becomes 100 and leaves 0.
    region.width = clampTo(checkInteger(state, first + 2), 0, std::int64_t(width) - region.x);
    region.height = clampTo(checkInteger(state, first + 3), 0, std::int64_t(height) - region.y);
    return region;
}

int loadMovie(Lua::lua_State* state, int first)
{
    const std::wstring path = fileArgument(state, first);
    if (path.empty()) {
        return 0;
    }
    // Without a time argument the movie follows the object, showing the moment as far into the
    // file as the current frame is into the object.
    const double time = present(state, first + 1) ? checkNumber(state, first + 1) : objectTime();
    if (present(state, first + 2)) {
        checkInteger(state, first + 2);
    }
    const std::shared_ptr<Media::ImageBuffer> frame = movieFrame(path, time);
    // This failure pushes the number 0 and reports one result, so load passes 0 to the script
    // instead of false and still refreshes the object variables.
    if (!frame) {
        releaseImage();
        lua().lua_pushinteger(state, 0);
        return 1;
    }
    setImage(upload(*frame));
    const std::shared_ptr<Plugin::InputFile> file = videoFile(path);
    // The length stays 0 when the file cannot be had or has no rate, even though the picture
    // itself was loaded.
    double length = 0.0;
    if (file && file->rate != 0) {
        // 300 frames at rate 30000 and scale 1001 last 300 * 1001 / 30000 = 10.01 seconds.
        length = static_cast<double>(file->frameCount) * file->scale / file->rate;
    }
    lua().lua_pushnumber(state, length);
    return 1;
}

int loadMovieFrame(Lua::lua_State* state, int first)
{
    const std::wstring path = fileArgument(state, first);
    if (path.empty()) {
        return 0;
    }
    // The file is needed before the picture here, because its rate and scale turn a frame number
    // into the seconds that movieFrame takes.
    const std::shared_ptr<Plugin::InputFile> file = videoFile(path);
    if (!file) {
        releaseImage();
        lua().lua_pushinteger(state, 0);
        return 1;
    }
    double time = objectTime();
    if (present(state, first + 1)) {
        // Frame 60 at rate 30 and scale 1 is asked for as 2.0 seconds. A file without a rate is
        // read at time 0.
        time = file->rate != 0 ? checkNumber(state, first + 1) * file->scale / file->rate : 0.0;
    }
    const std::shared_ptr<Media::ImageBuffer> frame = movieFrame(path, time);
    if (!frame) {
        releaseImage();
        lua().lua_pushinteger(state, 0);
        return 1;
    }
    setImage(upload(*frame));
    // The script gets the number of frames here, where loadMovie gives seconds.
    lua().lua_pushinteger(state, file->frameCount);
    return 1;
}

int loadMovieInfo(Lua::lua_State* state, int first)
{
    const Plugin::LuaModule& l = lua();
    const std::wstring path = fileArgument(state, first);
    if (path.empty()) {
        // No name gives a single false, while a file that cannot be had gives three zeros below,
        // so a script can tell the two apart.
        l.lua_pushboolean(state, 0);
        return 1;
    }
    const std::shared_ptr<Plugin::InputFile> file = videoFile(path);
    l.lua_pushinteger(state, file ? file->frameCount : 0);
    l.lua_pushinteger(state, file ? file->rate : 0);
    l.lua_pushinteger(state, file ? file->scale : 0);
    return 3;
}

int loadImage(Lua::lua_State* state, int first)
{
    const std::wstring path = fileArgument(state, first);
    if (path.empty()) {
        return 0;
    }
    Cache::ImageCache* cache = imageCache();
    // A missing cache and an unreadable picture end the same way: the object's image is released
    // and the load fails.
    const std::shared_ptr<Media::ImageBuffer> picture = cache != nullptr ? cache->getImageFile(path) : nullptr;
    if (!picture) {
        releaseImage();
        return 0;
    }
    setImage(upload(*picture));
    return pushTrue(state);
}

int loadPlane(Lua::lua_State* state, int first)
{
    const std::int64_t width = checkInteger(state, first);
    const std::int64_t height = checkInteger(state, first + 1);
    // With no colour argument the plane stays fully transparent; a given colour makes it opaque.
    // 0xFF8000 becomes 1.0, 0.502, 0.0 with alpha 1.
    float color[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (present(state, first + 2)) {
        const auto c = static_cast<std::uint32_t>(checkInteger(state, first + 2));
        color[0] = static_cast<float>((c >> 16) & 255) / 255.0f;
        color[1] = static_cast<float>((c >> 8) & 255) / 255.0f;
        color[2] = static_cast<float>(c & 255) / 255.0f;
        color[3] = 1.0f;
    }
    if (width < 1 || height < 1) {
        releaseImage();
        return 0;
    }
    const auto side = [](std::int64_t value) {
        // The limit is applied in 64 bits before narrowing; otherwise 2^32 + 1 would turn into a
        // side of 1.
        return static_cast<std::uint32_t>(std::min<std::int64_t>(value, Media::ResourceBuffer::kMaxSize));
    };
    auto image = std::make_unique<Media::ResourceBuffer>(side(width), side(height));
    image->clear(color);
    setImage(std::move(image));
    return pushTrue(state);
}

int loadFrameBuffer(Lua::lua_State* state, int first)
{
    const int count = lua().lua_gettop(state);
    // The flag is the last argument, either alone or after the four region numbers. With first =
    // 2, a count of 2 or 6 reads it from that index, while a count of 5 is a region without a
    // flag.
    const bool plain = (count == first || count == first + 4) && lua().lua_toboolean(state, count) != 0;
    Media::RenderBuffer* frame = renderTarget().view.target;
    if (frame == nullptr || !frame->texture) {
        System::Log::script(scriptName().c_str(), "invalid framebuffer range");
        releaseImage();
        return 0;
    }
    std::unique_ptr<Media::ResourceBuffer> copy = frame->copyToResourceBuffer(plain);
    Region region{0, 0, static_cast<std::int32_t>(copy->width), static_cast<std::int32_t>(copy->height)};
    // A region needs all four numbers; with fewer the whole frame is taken.
    if (count >= first + 3) {
        region = readRegion(state, first, copy->width, copy->height);
    }
    if (region.width == 0 || region.height == 0) {
        System::Log::script(scriptName().c_str(), "invalid framebuffer range");
        releaseImage();
        return 0;
    }
    // A region covering everything hands over the copy already made, which saves a second texture
    // and another copy.
    if (region.x == 0 && region.y == 0 && std::uint32_t(region.width) == copy->width &&
        std::uint32_t(region.height) == copy->height) {
        setImage(std::move(copy));
    } else {
        auto image = std::make_unique<Media::ResourceBuffer>(region.width, region.height);
        image->copyFromRegion(*copy, region.x, region.y, region.width, region.height);
        setImage(std::move(image));
    }
    return pushTrue(state);
}

int loadTempBuffer(Lua::lua_State* state, int first)
{
    Render::ResourceCache* cache = renderTarget().resourceCache;
    // The shared pointer keeps the buffer alive while it is copied. The cache goes on holding it,
    // so the object must get pixels of its own and never this buffer itself.
    const std::shared_ptr<Media::ResourceBuffer> buffer = cache != nullptr ? cache->find("tempbuffer") : nullptr;
    if (!buffer) {
        System::Log::script(scriptName().c_str(), "tempbuffer not exist");
        releaseImage();
        return 0;
    }
    Region region{0, 0, static_cast<std::int32_t>(buffer->width), static_cast<std::int32_t>(buffer->height)};
    // The first region argument decides: once it is given, readRegion reads all four.
    if (present(state, first)) {
        region = readRegion(state, first, buffer->width, buffer->height);
    }
    if (region.width == 0 || region.height == 0) {
        System::Log::script(scriptName().c_str(), "invalid tempbuffer range");
        releaseImage();
        return 0;
    }
    const bool whole = region.x == 0 && region.y == 0 && std::uint32_t(region.width) == buffer->width &&
                       std::uint32_t(region.height) == buffer->height;
    std::unique_ptr<Media::ResourceBuffer>& image = objectImage();
    if (image) {
        // An image of the right size is overwritten in place. Otherwise the old texture goes first
        // and the new size is stored before createTexture2D, which takes no size as an argument.
        if (image->width != std::uint32_t(region.width) || image->height != std::uint32_t(region.height)) {
            image->releaseTexture();
            image->width = std::min<std::uint32_t>(region.width, Media::ResourceBuffer::kMaxSize);
            image->height = std::min<std::uint32_t>(region.height, Media::ResourceBuffer::kMaxSize);
            image->createTexture2D();
        }
        image->copyFromRegion(*buffer, region.x, region.y, region.width, region.height);
    } else if (whole) {
        // Only an empty slot can take a clone; an existing image is written into above instead.
        image = buffer->clone();
    } else {
        image = std::make_unique<Media::ResourceBuffer>(region.width, region.height);
        image->copyFromRegion(*buffer, region.x, region.y, region.width, region.height);
    }
    return pushTrue(state);
}

int loadBefore(Lua::lua_State* state, int)
{
    // Ownership leaves the render context here and passes to the script's image slot, so nothing
    // is copied.
    std::unique_ptr<Media::ResourceBuffer> before = renderContext().takeBeforeImage();
    if (!before) {
        System::Log::script(scriptName().c_str(), "before object not exist");
        releaseImage();
        return 0;
    }
    setImage(std::move(before));
    return pushTrue(state);
}

// Steps shared by "text" and "text.layout": the settings, the layout and its box.
struct LaidOutText {
    // The drawing borrows the two texts, so they stay put beside it.
    std::u16string text;
    std::u16string font;
    std::unique_ptr<Media::TextDraw> draw;
    Media::TextBox box;
    // Whether the script gave an alignment. Only then does "text" move the view's centre and
    // "text.layout" return the centre as well.
    bool aligned = false;
};

// A unit of text costs the layout about as long as this many Lua instructions (a glyph's
// metrics are read for each), and is charged so before the layout starts.
constexpr std::uint64_t kLayoutStepsPerUnit = 1000;

std::unique_ptr<LaidOutText> layOutText(Lua::lua_State* state, int first)
{
    // Lives on the heap so that returning it moves only the pointer. Moving a short string could
    // relocate its characters and leave the drawing with a stale address.
    auto result = std::make_unique<LaidOutText>();
    {
        const Plugin::LuaModule& l = lua();
        std::size_t size = 0;
        // An argument that is not a string leaves size 0, so both charges are 0 and checkString
        // below deals with it. Lua counts numbers as strings here, and lua_tolstring converts them
        // in place.
        const char* text = l.lua_isstring(state, first) ? l.lua_tolstring(state, first, &size) : nullptr;
        // The narrow, wide and UTF-16 copies are the host's, outside the state's meter.
        RunBudget::chargeBytes(size * (1 + sizeof(wchar_t) + sizeof(char16_t)));
        // Charged by its characters before any copy is made: the first bytes of UTF-8 sequences.
        const auto characters = static_cast<std::uint64_t>(
            std::count_if(text, text + size, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
        // Three characters of three bytes each are 9 bytes but count as 3, since continuation
        // bytes are skipped, and cost 3000 steps.
        RunBudget::chargeOrRaise(characters * kLayoutStepsPerUnit);
    }
    result->text = Media::toUtf16(System::utf8ToWide(checkString(state, first)));
    const double speed = optNumber(state, first + 1, 0.0);
    const double time = present(state, first + 2) ? checkNumber(state, first + 2) : objectTime();
    result->aligned = present(state, first + 3);
    // Without the argument the layout still needs an alignment, so 0 is looked up; aligned
    // remembers that the script did not ask for it.
    const Media::TextAlignment& align = Media::textAlignment(result->aligned ? checkInteger(state, first + 3) : 0);

    const TextSetting& font = textSetting();
    // Kept in the result and not in a local, because the drawing holds its c_str for as long as it
    // lives.
    result->font = Media::toUtf16(font.font);
    const Media::TextDecoration& decoration = Media::textDecoration(font.type);
    result->draw = std::make_unique<Media::TextDraw>(
        result->text.c_str(), result->font.c_str(), static_cast<float>(font.size), decoration.borderRatio,
        decoration.shadowFactor, decoration.roundStroke, font.bold, font.italic, align.vertical, align.paragraph,
        static_cast<float>(font.spacingX), static_cast<float>(font.spacingY), time, speed, font.color1, font.color2);
    // Both passes end at the run's deadline or a close.
    result->draw->look = &RunBudget::checkCall;
    result->draw->layout(nullptr);
    // The box comes from the metrics, so it can be computed only after the layout has run.
    result->box = Media::textBox(result->draw->getMetrics(), align);
    return result;
}

int loadText(Lua::lua_State* state, int first)
{
    const std::unique_ptr<LaidOutText> text = layOutText(state, first);
    LaidOutText& laid = *text;
    // A box without area cannot become a buffer, so the load fails before one is created.
    if (laid.box.width <= 0 || laid.box.height <= 0) {
        releaseImage();
        return 0;
    }
    auto image = std::make_unique<Media::ResourceBuffer>(static_cast<std::uint32_t>(laid.box.width),
                                                         static_cast<std::uint32_t>(laid.box.height));
    const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Cleared first so that whatever the drawing does not cover stays transparent.
    image->clear(clear);
    laid.draw->drawToBuffer(*image);
    // load resets the placement before it calls the loader, so a centre written here survives into
    // the finished load.
    if (laid.aligned) {
        Render::RenderVideoTargetObjectView& view = renderTarget().view;
        view.centre[0] = static_cast<float>(laid.box.centreX);
        view.centre[1] = static_cast<float>(laid.box.centreY);
    }
    setImage(std::move(image));
    return pushTrue(state);
}

int loadTextLayout(Lua::lua_State* state, int first)
{
    const Plugin::LuaModule& l = lua();
    // Runs the same layout as loadText, with the same charges to the run's budget, but draws
    // nothing and leaves the object's image alone.
    const std::unique_ptr<LaidOutText> text = layOutText(state, first);
    const LaidOutText& laid = *text;
    l.lua_pushinteger(state, laid.box.width);
    l.lua_pushinteger(state, laid.box.height);
    if (!laid.aligned) {
        return 2;
    }
    l.lua_pushnumber(state, laid.box.centreX);
    l.lua_pushnumber(state, laid.box.centreY);
    return 4;
}

int loadFigure(Lua::lua_State* state, int first)
{
    const std::string name = present(state, first) ? checkString(state, first) : std::string();
    if (name.empty()) {
        return 0;
    }
    Media::ColorF color{1.0f, 1.0f, 1.0f, 1.0f};
    if (present(state, first + 1)) {
        const auto rgb = static_cast<std::uint32_t>(checkInteger(state, first + 1));
        color = {static_cast<float>((rgb >> 16) & 0xff) / 255.0f, static_cast<float>((rgb >> 8) & 0xff) / 255.0f,
                 static_cast<float>(rgb & 0xff) / 255.0f, 1.0f};
    }
    const std::int64_t size = present(state, first + 2) ? checkInteger(state, first + 2) : 100;
    // Size defaults to 100, line width to 4000 and colour to opaque white when the arguments are
    // absent or nil.
    const float lineWidth = present(state, first + 3) ? static_cast<float>(checkNumber(state, first + 3)) : 4000.0f;
    const bool round = lua().lua_toboolean(state, first + 4) != 0;
    if (size < 1) {
        releaseImage();
        return 0;
    }
    const auto side = static_cast<std::uint32_t>(std::min<std::int64_t>(size, Media::ResourceBuffer::kMaxSize));
    const std::wstring wide = System::utf8ToWide(name);
    auto* resources = System::Singleton<Resource::ResourceService>::getInstance();
    // Registered figures win over files of the same name. Without the service the index is -1 and
    // the name is tried as a file.
    const std::int32_t index = resources != nullptr ? resources->figures.findIndex(wide) : -1;
    if (index >= 0) {
        Resource::FrameReference frame;
        if (const Edit::Scene* scene = renderTarget().scene; scene != nullptr) {
            // Negative scene sizes become 0 before the cast, which would otherwise turn them into
            // huge unsigned values.
            frame = {static_cast<std::uint32_t>(std::max(scene->width, 0)),
                     static_cast<std::uint32_t>(std::max(scene->height, 0))};
        }
        auto image = resources->figures.createFigure(index, frame, side, side, color, lineWidth, round);
        if (!image) {
            releaseImage();
            return 0;
        }
        setImage(std::move(image));
        return pushTrue(state);
    }
    std::error_code error;
    // With an error code a path that cannot be examined gives false instead of throwing, and the
    // name is then logged as unknown.
    if (std::filesystem::is_regular_file(std::filesystem::path(wide), error)) {
        auto image = Media::SvgDocument::createResourceBuffer(wide, side, side, color, 0);
        if (image) {
            setImage(std::move(image));
            return pushTrue(state);
        }
        System::Log::script(scriptName().c_str(), "not supported figure file");
        releaseImage();
        return 0;
    }
    System::Log::script(scriptName().c_str(), "figure not exist");
    releaseImage();
    return 0;
}

int loadLayer(Lua::lua_State* state, int first)
{
    const std::int64_t number = checkInteger(state, first);
    const bool withFilters = lua().lua_toboolean(state, first + 1) != 0;
    // A copy, so that evaluating the other object leaves the script's own alone.
    Render::RenderVideoTargetObject copy = renderTarget();
    const Edit::Scene* scene = copy.scene;
    std::shared_ptr<Edit::Object> object;
    // Scripts count layers from 1 and the scene from 0, so layer 1 is entry 0. The range is
    // checked in 64 bits before the number is narrowed below.
    if (scene != nullptr && number >= 1 && number - 1 <= scene->layers.lastLayer) {
        const Edit::LayerObjectManager::LayerEntry& entry =
            scene->layers.getEntry(static_cast<std::int32_t>(number - 1));
        // A hidden layer counts as having no object; an entry without layer settings counts as
        // visible.
        if (!entry.layer || !entry.layer->hide) {
            object = entry.getObjectAt(copy.frame);
        }
    }
    Effect::EffectBase* input = object && !object->effects.list.empty() ? object->effects.list.front().get() : nullptr;
    const auto showsVideo = [](const Effect::EffectBase& effect) {
        return effect.media == Effect::EffectMedia::Video || effect.media == Effect::EffectMedia::VideoAudio;
    };
    // The object's first effect must be an enabled input that yields video. An empty layer, a
    // sound-only object or a disabled input all fail here.
    if (input == nullptr || input->kind != Effect::EffectKind::Input || input->disable || !showsVideo(*input)) {
        releaseImage();
        return 0;
    }
    copy.object = object;
    // The copy still shares its chain with the script's own target, so it gets a new one instead
    // of having the shared one changed. Object, chain and section time are all switched before the
    // input is evaluated with the copy.
    copy.chain = std::make_shared<Render::RenderVideoTargetObject::Chain>(1, object);
    copy.updateSectionTime();
    std::unique_ptr<Media::ResourceBuffer> image = input->inputVideo(copy);
    if (withFilters) {
        for (const std::shared_ptr<Effect::EffectBase>& effect : object->effects.list) {
            if (!image) {
                break;
            }
            // Filters run in list order, each taking the image and returning its successor. The
            // input itself, disabled effects and those without video are passed over; a filter
            // that returns nothing ends the loop and fails the load.
            if (effect->kind == Effect::EffectKind::Filter && !effect->disable && showsVideo(*effect)) {
                image = effect->filterVideo(copy, std::move(image));
            }
        }
    }
    if (!image) {
        releaseImage();
        return 0;
    }
    setImage(std::move(image));
    return pushTrue(state);
}

// Maps each kind a script can name to its loader. "textlayout" and "text.layout" share one
// function, so load's comparison of loaders catches both spellings.
const std::unordered_map<std::string, Loader>& loadTypeTable()
{
    static const std::unordered_map<std::string, Loader> table = {
        {"movie", loadMovie},
        {"movie.frame", loadMovieFrame},
        {"movie.info", loadMovieInfo},
        {"image", loadImage},
        {"text", loadText},
        {"text.layout", loadTextLayout},
        {"figure", loadFigure},
        {"plane", loadPlane},
        {"framebuffer", loadFrameBuffer},
        {"tempbuffer", loadTempBuffer},
        {"layer", loadLayer},
        {"before", loadBefore},
        {"textlayout", loadTextLayout},
    };
    return table;
}

}  // namespace

std::string guessLoadType(const std::string& name)
{
    const std::wstring wide = System::utf8ToWide(name);
    const std::wstring extension = System::FileName::getExtension(wide);
    auto* inputs = System::Singleton<Plugin::InputService>::getInstance();
    if (inputs != nullptr && !extension.empty()) {
        // Extensions known to the input service are tried first and images before movies, so one
        // listed in both maps loads as an image.
        if (inputs->getImageMap().count(extension) != 0) {
            return "image";
        }
        if (inputs->getVideoMap().count(extension) != 0) {
            return "movie";
        }
    }
    if (Media::SvgDocument::isSvgFile(wide)) {
        return "figure";
    }
    if (auto* resources = System::Singleton<Resource::ResourceService>::getInstance(); resources != nullptr) {
        for (const Resource::FigureEntry& figure : resources->figures.entries) {
            // Only the exact name of a registered figure matches, with no folding of case.
            if (figure.name == wide) {
                return "figure";
            }
        }
    }
    // Whatever matched nothing is taken as the text to draw. Each name returned here must stay a
    // key of loadTypeTable, because load uses the entry without checking that it was found.
    return "text";
}

int load(Lua::lua_State* state)
{
    const std::string kind = checkString(state, 1);
    const auto& table = loadTypeTable();
    auto found = table.find(kind);
    // These two only report, so they return before the placement reset and the refresh below, and
    // their results reach the script unchanged.
    if (found != table.end() && (found->second == loadTextLayout || found->second == loadMovieInfo)) {
        return found->second(state, 2);
    }
    int first = 2;
    if (found == table.end()) {
        found = table.find(guessLoadType(kind));
        // The name itself is now the loader's first argument: in load("a.png") the path is at
        // index 1, in load("image", "a.png") at index 2.
        first = 1;
    }
    // Reset before the loader, so it holds after a failed load too.
    renderTarget().view.resetPlacement();
    const int results = found->second(state, first);
    if (results == 0) {
        lua().lua_pushboolean(state, 0);
        return 1;
    }
    loadObjectVariables();
    // Pixels read back earlier belong to the replaced image and no longer match the object.
    PixelFunctions::dropPixelReadBack();
    return results;
}

}  // namespace Script::LoadFunctions
