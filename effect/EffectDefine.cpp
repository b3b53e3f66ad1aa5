/*
 * Ties one effect type's prototype to its menu entry and to the user's defaults file. New
 * instances come from the prototype and share its resources, while the defaults file is applied to
 * the prototype itself, on the first request after construction or a save. For an input effect the
 * same file may also carry a default output, which getOutputEffect prefers over its choice by
 * media. Creating objects and adding effects go through the hook table and do nothing while the
 * hook in question is empty.
 */
#include "effect/EffectDefine.h"

#include <filesystem>
#include <system_error>

#include "core/Exception.h"
#include "core/FileName.h"
#include "core/IniFile.h"
#include "core/Log.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "core/TranslateService.h"
#include "effect/EffectBase.h"
#include "effect/EffectHooks.h"
#include "effect/EffectService.h"
#include "effect/OperationTable.h"
#include "platform/os/PosixFile.h"

namespace Effect {

namespace {

// "PresetExclude" of the system settings for this effect, empty when absent.
std::wstring systemPresetExclude(const wchar_t* name)
{
    auto* settings = System::Singleton<Setting::SettingService>::getInstance();
    if (settings == nullptr) {
        return std::wstring();
    }
    return settings->system.presetExclude.getValue(System::wideToUtf8(name)).toString(std::wstring());
}

// Index 0 names the effect's own section, "Effect.0"; index 1 names the default output stored with
// an input, "Effect.1".
std::string effectSectionName(int index)
{
    return "Effect." + std::to_string(index);
}

}  // namespace

// The base is initialized before any member, so it can still read the parameter; after the move
// the parameter is empty, hence this->prototype below. presetExclude and presetExcludeSection are
// declared ahead of the parameter object and the storage that use them, and that declaration order
// has to stay.
EffectDefine::EffectDefine(EffectService& service, std::shared_ptr<EffectBase> prototype, std::int32_t order)
    : EffectMenuDefine("Effect", prototype->name, order, prototype->category, true),
      prototype(std::move(prototype)),
      service(service),
      presetExcludeParameter(presetExcludeSection, "PresetExclude", presetExclude,
                             systemPresetExclude(this->prototype->name)),
      presetExcludeStorage(presetExcludeSection, Setting::getUserSettingStore())
{
    // The class's table is read once here, as a plug-in's is at load.
    if (const OperationTable* operations = this->prototype->declaredOperations()) {
        operations->check();
    }
    // createEffect shares what this call creates, so it has to run before the first instance is
    // made.
    this->prototype->createResource();
}

EffectDefine::~EffectDefine() = default;

std::wstring EffectDefine::getName() const
{
    return prototype->name;
}

// Falls back to the untranslated name while there is no translate service or it is inactive.
std::wstring EffectDefine::getDisplayName() const
{
    auto* translate = System::Singleton<Translate::TranslateService>::getInstance();
    if (translate == nullptr || !Translate::TranslateService::isActive()) {
        return prototype->name;
    }
    return translate->translateEffect(prototype->name, prototype->name);
}

std::uint8_t EffectDefine::getKind()
{
    return prototype->kind;
}

std::uint8_t EffectDefine::getMedia()
{
    return prototype->media;
}

std::uint8_t EffectDefine::getFilterMedia()
{
    return prototype->filterMedia;
}

bool EffectDefine::isFilterObject()
{
    return prototype->filterObject;
}

bool EffectDefine::isHiddenFromMenus()
{
    return hiddenFromMenus;
}

void EffectDefine::createObject(std::int32_t layer, std::int32_t frame, bool filterObject)
{
    auto& hooks = effectHooks();
    if (!hooks.createObject) {
        return;
    }
    // All three must hold: the caller asks for a filter object, the type is a filter, and its
    // prototype has filterObject set. Otherwise the object is created from the effect's own name.
    if (filterObject && prototype->kind == EffectKind::Filter && prototype->filterObject) {
        const wchar_t* added = prototype->name;
        // The effect joins the new object inside the creating command's callback. The lambda keeps
        // only the name pointer, so that text has to live until the callback has run.
        hooks.createObject(L"フィルタオブジェクト", layer, frame, [added](Edit::Object& object) {
            if (effectHooks().addEffect) {
                effectHooks().addEffect(object, added);
            }
        });
        return;
    }
    hooks.createObject(prototype->name, layer, frame, nullptr);
}

void EffectDefine::addToObject(const std::shared_ptr<Edit::Object>& object, EffectBase* reference, bool flag)
{
    if (effectHooks().setEffect) {
        effectHooks().setEffect(object, prototype->name, reference, flag);
    }
}

bool EffectDefine::isDefineOf(const EffectBase& effect) const
{
    return effect.name == prototype->name;
}

std::shared_ptr<EffectBase> EffectDefine::createEffect() const
{
    std::shared_ptr<EffectBase> effect = prototype->create();
    effect->shareResource(*prototype);
    return effect;
}

bool EffectDefine::hasDefaultFileName() const
{
    // Names of script and plug-in effects come from outside: a separator or a dot name would
    // put the defaults file, and its deletion, outside "%Default%". The name is a terminated
    // text, so a NUL can only end it, never stand inside it.
    const std::wstring name = prototype->name;
    return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"/\\") == std::wstring::npos;
}

std::wstring EffectDefine::getDefaultFilePath() const
{
    return System::FileName::expandedPath(L"%Default%/" + std::wstring(prototype->name) + L".effect");
}

void EffectDefine::loadDefaultParameter()
{
    if (defaultsLoaded) {
        return;
    }
    // Set before the early returns below, so a missing file is looked for once and not on every
    // call.
    defaultsLoaded = true;
    if (prototype->kind == EffectKind::Output) {
        return;
    }
    if (!hasDefaultFileName()) {
        return;
    }
    const std::wstring path = getDefaultFilePath();
    std::error_code error;
    if (!std::filesystem::exists(Platform::Os::toFileSystemPath(path), error)) {
        return;
    }
    System::IniFile file;
    file.loadFile(path);
    prototype->loadIniSectionParameter(file.getSection(effectSectionName(0)));

    if (prototype->kind != EffectKind::Input) {
        return;
    }
    // Cleared first, so a file without a usable section 1 leaves the choice to getOutputEffect.
    defaultOutput.reset();
    defaultOutputDefine = nullptr;
    const System::IniFile::SectionMap* outputSection = file.findSectionMap(effectSectionName(1));
    if (outputSection == nullptr || outputSection->empty()) {
        return;
    }
    const System::IniFile::SectionRef section = file.getSection(effectSectionName(1));
    const std::wstring outputName = section.getValue("effect.name").toString();
    std::shared_ptr<EffectBase> output = service.createEffect(outputName);
    // The stored name may belong to another kind of effect; one that is not an output is dropped
    // and its section ignored.
    if (!output || output->kind != EffectKind::Output) {
        return;
    }
    defaultOutputDefine = &service.findEffect(outputName);
    defaultOutput = std::move(output);
    defaultOutput->loadIniSectionParameter(section);
}

void EffectDefine::saveDefaultParameter(const EffectBase& effect, const EffectBase* outputEffect)
{
    // An effect of another type is ignored silently, whereas an unusable name raises.
    if (!isDefineOf(effect)) {
        return;
    }
    if (!hasDefaultFileName()) {
        throw System::makeException("Effect::EffectDefine::saveDefaultParameter", "invalid effect name.");
    }
    // Makes the next loadDefaultParameter read the file again; it is cleared ahead of the write,
    // so this holds after a failed save too.
    defaultsLoaded = false;
    // Written beside the old file and renamed over it: a failed write keeps the user's old defaults.
    System::IniFile::Save save(getDefaultFilePath());
    save.writeSection(effectSectionName(0));
    effect.saveIniSectionParameter(save);
    if (outputEffect != nullptr && effect.kind == EffectKind::Input && outputEffect->kind == EffectKind::Output) {
        save.writeSection(effectSectionName(1));
        outputEffect->saveIniSectionParameter(save);
    }
    save.finish();
}

void EffectDefine::resetDefaultParameter()
{
    if (!hasDefaultFileName()) {
        throw System::makeException("Effect::EffectDefine::resetDefaultParameter", "invalid effect name.");
    }
    std::error_code error;
    std::filesystem::remove(Platform::Os::toFileSystemPath(getDefaultFilePath()), error);
    // The prototype object itself stays, since the definition holds it for life; only its item
    // data is replaced. The donor goes through onRegister first, so values set there count as
    // built-in too.
    std::shared_ptr<EffectBase> fresh = createEffect();
    fresh->onRegister(*this);
    prototype->setItemData(*fresh);
    defaultOutput.reset();
    defaultOutputDefine = nullptr;
}

EffectDefine* EffectDefine::getOutputEffect()
{
    // Has to come first, because it fills defaultOutputDefine from the file.
    loadDefaultParameter();
    if (defaultOutputDefine != nullptr) {
        return defaultOutputDefine;
    }
    switch (prototype->media) {
    case EffectMedia::VideoAudio: return &service.findEffect(L"映像再生");
    case EffectMedia::Video:
    {
        // Among video-only inputs, the type registered as フレームバッファ gets 基本出力 and the others get
        // 標準描画.
        const bool frameBuffer = service.isRegisteredType(*prototype, L"フレームバッファ");
        return &service.findEffect(frameBuffer ? L"基本出力" : L"標準描画");
    }
    case EffectMedia::Audio: return &service.findEffect(L"音声再生");
    default: throw System::makeException("Effect::EffectService::getOutputEffect", "invalid input effect type.");
    }
}

}  // namespace Effect
