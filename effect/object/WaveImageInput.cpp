/*
 * Turns a block of sound into a picture in two phases. preInputVideo requests the sound, from the
 * file if a path is set and otherwise from the scene's audio worker, and inputVideo later collects
 * it from the same context. drawSound reduces the sound to a list of floats, makeConstants
 * describes the layout, and drawValues uploads both and runs one of three pixel shaders. The
 * shaders and their constant buffer sit in one block that createResource builds and shareResource
 * hands to copies, so one of the two must have run before drawing. The remaining methods react to
 * file and speed changes and apply presets.
 */
#include "effect/object/WaveImageInput.h"

#include "core/Singleton.h"
#include "effect/EffectEvent.h"
#include "effect/EffectHooks.h"
#include "effect/OperationTable.h"
#include "effect/filter/FilterPass.h"
#include "effect/object/MediaInputFetch.h"
#include "effect/object/ObjectEventEdit.h"
#include "media/AudioBuffer.h"
#include "media/ConstantBufferCommon.h"
#include "media/Direct3DService.h"
#include "media/PixelShader.h"
#include "media/ResourceBuffer.h"
#include "platform/gpu/ContextScope.h"
#include "platform/gpu/Types.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderAudioWorker.h"
#include "render/RenderService.h"
#include "render/RenderVideoTargetObject.h"

#include <algorithm>
#include <cmath>

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {
    {"inputVideo", true}, {"preInputVideo", true}, {"getDisplayName", true}, {"getInputMovieEffect", true},
    {"onEffectEvent", true}, {"acceptsFileExtension", true}, {"setupEffectSetting", true}, {"showPresetMenu", true}
};
constexpr OperationTable kOperations{"Effect::WaveImageInput", kRows, &InputMovieEffect::operationTable};

// The widest value texture the shaders read.
constexpr std::size_t kMaxValues = 8000;

// Rounds to the nearest pixel and keeps the result within 1 to 4000, so an image is never created
// with a zero side: 799.6 gives 800 and 0.2 gives 1.
std::uint32_t side(const EffectItemNumber& item, const Render::RenderVideoTargetObject& context)
{
    return static_cast<std::uint32_t>(std::clamp(std::lround(item.getValue(context)), 1L, 4000L));
}

}  // namespace

// Held through a shared_ptr, so copies of the effect use one set. The constant buffer is part of
// it, so its contents are those of the last draw by whichever copy drew.
struct WaveImageInput::Shaders {
    Media::PixelShader waveform;
    Media::PixelShader spectrum;
    Media::PixelShader mirror;
    std::shared_ptr<Platform::Gpu::Buffer> constants;
};

WaveImageInput::WaveImageInput()
    : EffectBase(L"音声波形表示", EffectKind::Input, EffectMedia::Video, L"カスタムオブジェクト")
{
    declareOperations(kOperations);
    file.filter = InputMovieEffect::inputFilter(L"AudioFile");
    initialize(2, position, speed, &file, nullptr);
}

WaveImageInput::~WaveImageInput() = default;

// Without filter resources shaders_ stays null, which drawValues checks for before it draws.
void WaveImageInput::createResource()
{
    if (!filterResourcesAvailable()) {
        return;
    }
    // The set is filled through a local pointer and stored last, so an exception on the way leaves
    // shaders_ as it was and never half loaded.
    auto shaders = std::make_shared<Shaders>();
    loadFilterShader(shaders->waveform, "waveformShader");
    loadFilterShader(shaders->spectrum, "spectrumShader");
    loadFilterShader(shaders->mirror, "mirrorSpectrumShader");
    Media::ConstantBufferCommon::create(shaders->constants, nullptr, sizeof(Constants));
    shaders_ = std::move(shaders);
}

void WaveImageInput::shareResource(EffectBase& prototype)
{
    // Only the pointer is copied, so nothing is loaded again. A prototype of another class leaves
    // shaders_ unchanged.
    if (auto* other = dynamic_cast<WaveImageInput*>(&prototype)) {
        shaders_ = other->shaders_;
    }
}

WaveImageInput::Constants WaveImageInput::makeConstants(const Render::RenderVideoTargetObject& context,
                                                        bool forSpectrum, std::uint32_t textureWidth) const
{
    Constants c{};
    const Media::ColorF fill = color.getColor(&context);
    c.color[0] = fill.r;
    c.color[1] = fill.g;
    c.color[2] = fill.b;
    c.color[3] = fill.a;
    c.width = side(width, context);
    c.height = side(height, context);
    // A value read from a file may lie outside the range its row keeps to.
    const auto ranged = [](const EffectItemInteger& item) {
        // The lower bound is at least 0, because a negative number cast to unsigned would become a
        // huge resolution: -5 gives 0.
        return static_cast<std::uint32_t>(std::clamp(item.value, std::max(item.minimum, 0), item.maximum));
    };
    const std::uint32_t x = ranged(resolutionX);
    const std::uint32_t y = ranged(resolutionY);
    if (forSpectrum) {
        // The spectrum gets one column for each band in the texture; the horizontal resolution
        // item has already been applied in drawSound, when the band count was chosen.
        c.resolutionX = textureWidth;
    } else {
        // 0 means one column per output pixel. Otherwise there can be no more columns than
        // samples: with 1600 samples, 200 stays 200 and 4000 becomes 1600.
        c.resolutionX = x == 0 ? c.width : std::min(x, textureWidth);
    }
    // 0, or more rows than the image has pixels, means full height: at height 400, both 0 and 500
    // give 400.
    c.resolutionY = y < 1 || y > c.height ? c.height : y;
    // The gap in percent becomes a fill from 0.5 down to 0: a space of 0 gives 0.5, 50 gives 0.25
    // and 100 gives 0.
    c.fillX = static_cast<float>((100 - spaceX.value) * 0.005);
    c.fillY = static_cast<float>((100 - spaceY.value) * 0.005);
    const double volumeFactor = volume.getValue(context) * 0.01;
    // Samples and bands are on different scales, so each has its own factor. At volume 100 the
    // waveform gain is 0.25 and the spectrum gain about 1/8192.
    c.gain = static_cast<float>(forSpectrum ? volumeFactor * 0.00012207031 : volumeFactor * 0.25);
    return c;
}

std::unique_ptr<Media::ResourceBuffer> WaveImageInput::drawValues(Shape shape, const Constants& constants,
                                                                  const std::vector<float>& values)
{
    // This check has to come before the first use of shaders_, which is null if no resources were
    // created or shared.
    requireFilterResource(shaders_.get(), "Effect::WaveImageInput::inputVideo");
    // Values past the first 8000 are dropped. Nothing to draw gives a null image, not an empty
    // one.
    const auto count = static_cast<std::uint32_t>(std::min(values.size(), kMaxValues));
    if (count == 0 || constants.resolutionX == 0 || constants.resolutionY == 0) {
        return nullptr;
    }
    Media::ResourceBuffer texture(0, 0, Platform::Gpu::kFormatR32Float);
    // The values become a texture one row high with one float per texel, so a row takes count * 4
    // bytes.
    texture.width = count;
    texture.height = 1;
    const Platform::Gpu::SubresourceData data{values.data(), count * 4, count * 4};
    texture.createTexture2D(&data);
    auto out = std::make_unique<Media::ResourceBuffer>(constants.width, constants.height);
    const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    out->clear(clear);
    Media::PixelShader& shader = shape == Shape::Waveform   ? shaders_->waveform
                                 : shape == Shape::Spectrum ? shaders_->spectrum
                                                            : shaders_->mirror;
    auto& d3d = Media::Direct3DService::Get();
    {
        Platform::Gpu::ContextScope scope(*d3d.device);
        // The shared constant buffer may hold another copy's values, so it is refilled before each
        // draw. The scope covers only this upload and has ended by the time the shader draws.
        d3d.context->updateSubresource(shaders_->constants, &constants);
    }
    shader.draw(*out, texture, shaders_->constants, nullptr);
    return out;
}

std::unique_ptr<Media::ResourceBuffer> WaveImageInput::drawSound(const Render::RenderVideoTargetObject& context,
                                                                 const Media::AudioBuffer& sound)
{
    if (sound.sampleCount <= 0) {
        return nullptr;
    }
    if (spectrum.value) {
        const std::uint32_t outputWidth = side(width, context);
        // Only the upper limit is applied here; values below 1 are caught by the next test. At an
        // output width of 800, 32 gives 32 bands, while 0 or 1000 gives 800.
        const std::int32_t wanted = std::min(resolutionX.value, resolutionX.maximum);
        const std::uint32_t bands =
            wanted >= 1 && std::uint32_t(wanted) <= outputWidth ? std::uint32_t(wanted) : outputWidth;
        const std::vector<float> values = sound.getSpectrum(static_cast<std::int32_t>(bands));
        // Built from the number of values that came back, not from the number asked for, so the
        // columns match the texture.
        const Constants c = makeConstants(context, true, static_cast<std::uint32_t>(values.size()));
        return drawValues(mirror.value ? Shape::MirroredSpectrum : Shape::Spectrum, c, values);
    }
    // The two channels summed into one.
    Media::RawAudioBuffer mono;
    // These fields tell convertTo which format to produce, so they are set before the call. Format
    // tag 3 is IEEE float, and one 32-bit channel makes 4 bytes per block, which is what allows
    // the data to be read as float below.
    mono.channels = 1;
    mono.formatTag = 3;
    mono.bitsPerSample = 32;
    mono.blockAlign = 4;
    sound.convertTo(mono);
    const float* samples = mono.data.as<float>();
    // Cut to the texture limit here already, so that makeConstants limits the resolution by the
    // samples really uploaded.
    const std::size_t count = std::min<std::size_t>(mono.sampleCount, kMaxValues);
    const std::vector<float> values(samples, samples + count);
    return drawValues(Shape::Waveform, makeConstants(context, false, static_cast<std::uint32_t>(count)), values);
}

void WaveImageInput::preInputVideo(Render::RenderVideoTargetObject& context)
{
    // A file takes precedence over the scene's sound. inputVideo makes the same test, and the two
    // must agree or it would look for sound that was never requested.
    if (!file.path.empty()) {
        MediaInputFetch::preLoadAudio(*this, file.path, 0, context);
        return;
    }
    auto* render = System::Singleton<Render::RenderService>::getInstance();
    if (render != nullptr && context.scene != nullptr) {
        // The pending buffer travels in the context, where inputVideo finds it and waits for it.
        context.preInputBuffer = render->getAudioWorker().requestRenderingBuffer(*context.scene, context.frame);
    }
}

std::unique_ptr<Media::ResourceBuffer> WaveImageInput::inputVideo(Render::RenderVideoTargetObject& context)
{
    if (!file.path.empty()) {
        const std::unique_ptr<Media::AudioBuffer> sound = MediaInputFetch::readAudio(*this, file.path, 0, context);
        return sound ? drawSound(context, *sound) : nullptr;
    }
    // Null if nothing was requested or the context holds another kind of buffer; either way there
    // is no image.
    auto* buffer = dynamic_cast<Render::RenderAudioWorker::RenderingBuffer*>(context.preInputBuffer.get());
    if (buffer == nullptr) {
        return nullptr;
    }
    // A buffer whose task was dropped is set as well: only samples mean the block was rendered.
    buffer->wait();
    return drawSound(context, buffer->block);
}

std::wstring WaveImageInput::getDisplayName()
{
    return InputMovieEffect::getFileDisplayName(*this, file.path);
}

InputMovieEffect* WaveImageInput::getInputMovieEffect()
{
    return this;
}

bool WaveImageInput::onEffectEvent(EffectEvent& event)
{
    // Kinds other than 1 go to the file handling, and an empty answer from it counts as not
    // handled.
    if (event.kind != 1) {
        return onFileEvent(event).value_or(false);
    }
    // The item is recognised by its address. Speed adjusts the object's length; any other pointer
    // takes the file path.
    return event.argument.pointer == &speed ? fitObjectLengthToSpeed(event) : onFileChanged();
}

bool WaveImageInput::acceptsFileExtension(EffectEvent&, const std::vector<std::wstring>& paths)
{
    const auto& read = effectHooks().getInputFile;
    // Only the first path is tried. The order matters: front() needs a non-empty list, and an
    // unset hook must not be called.
    return !paths.empty() && read && read(paths.front(), InputStream::Audio).has_value();
}

void WaveImageInput::setupEffectSetting(Component::EffectSetting& block)
{
    enableFileRowHover(*this, block);
}

const std::vector<WaveImageInput::Preset>& WaveImageInput::getPresets()
{
    // The numbers follow the field order of Preset: Type2 sets resolutions of 200 and 100 and
    // spaces of 50 and 50, with spectrum and mirror off.
    static const std::vector<Preset> presets{
        {L"Type1", 0, 0, 0, 0, false, false},      {L"Type2", 200, 100, 50, 50, false, false},
        {L"Type3", 32, 40, 25, 25, true, false},   {L"Type4", 0, 0, 0, 0, true, false},
        {L"Type5", 40, 40, 80, 0, true, true},
    };
    return presets;
}

void WaveImageInput::applyPreset(const std::shared_ptr<EffectBase>& self, const Preset& preset)
{
    auto* wave = dynamic_cast<WaveImageInput*>(self.get());
    if (wave == nullptr) {
        return;
    }
    // The lambda holds wave as a raw pointer and preset by reference, so it may run only while
    // both are alive.
    ObjectEventEdit::editEffect(self, [wave, &preset] {
        wave->resolutionX.value = preset.resolutionX;
        wave->resolutionY.value = preset.resolutionY;
        wave->spaceX.value = preset.spaceX;
        wave->spaceY.value = preset.spaceY;
        wave->spectrum.value = preset.spectrum;
        wave->mirror.value = preset.mirror;
    });
}

void WaveImageInput::showPresetMenu()
{
    const auto& show = effectHooks().showPopupMenu;
    auto* edit = System::Singleton<Edit::EditService>::getInstance();
    if (!show || edit == nullptr || !edit->getCurrentScene()) {
        return;
    }
    // The button belongs to the focused object's block.
    const std::shared_ptr<Edit::Object> focus = edit->getCurrentScene()->view.focusObject;
    std::shared_ptr<EffectBase> self;
    if (focus) {
        // The menu has no effect passed to it, so it takes the first waveform input in the focused
        // object's list.
        for (const auto& effect : focus->effects.list) {
            if (dynamic_cast<WaveImageInput*>(effect.get()) != nullptr) {
                self = effect;
                break;
            }
        }
    }
    if (!self) {
        return;
    }
    // The commands hold the effect weakly and the preset by value: an open menu does not keep a
    // deleted effect alive, and choosing an entry then does nothing.
    std::weak_ptr<EffectBase> weak = self;
    std::vector<PopupMenuEntry> entries;
    for (const Preset& preset : getPresets()) {
        PopupMenuEntry entry;
        entry.caption = preset.name;
        entry.command = [weak, preset] {
            if (const auto effect = weak.lock()) {
                applyPreset(effect, preset);
            }
        };
        entries.push_back(std::move(entry));
    }
    show(entries);
}

std::shared_ptr<EffectBase> WaveImageInput::create()
{
    return std::make_shared<WaveImageInput>();
}

}  // namespace Effect
