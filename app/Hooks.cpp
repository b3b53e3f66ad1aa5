/*
 * Connects the lower layers of the program to the services, panels and dialogs above them by
 * filling tables of callbacks. fillHooks hands the hook tables to the fill functions before
 * Application::run creates the first service, so the callbacks look their target up with find at
 * call time instead of holding a pointer. The same callbacks therefore also work during start-up
 * and release, when a service may not exist yet or may be gone: they then do nothing, return a
 * neutral value or, in two script hooks, throw. Commands arriving through the event queue take a
 * second path, runCommand, which unpacks a typed payload. fillMouseCursor stands apart: it fills
 * an existing object and so has to run after that object is created.
 */
#include "app/Hooks.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "core/Exception.h"
#include "core/IniFile.h"
#include "core/SettingService.h"
#include "core/CoreHooks.h"
#include "core/CacheService.h"
#include "core/EventService.h"
#include "core/Log.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "dialog/AviFileSaveDialog.h"
#include "dialog/ConfirmTrustModule.h"
#include "dialog/ErrorBox.h"
#include "dialog/FileDialogTemplate.h"
#include "dialog/FilePicker.h"
#include "dialog/ImageSaveSettingDialog.h"
#include "dialog/InputIntegerDialog.h"
#include "dialog/InputNameComboBoxDialog.h"
#include "dialog/InputStringDialog.h"
#include "dialog/MessageBoxFrame.h"
#include "dialog/SceneDialog.h"
#include "dialog/WarningBox.h"
#include "effect/EffectHooks.h"
#include "effect/DefaultEffect.h"
#include "effect/EffectService.h"
#include "effect/EffectPresetManager.h"
#include "core/IniFile.h"
#include "effect/filter/AngleClipFilter.h"
#include "effect/filter/BokashiFilter.h"
#include "effect/filter/LineClipFilter.h"
#include "media/AudioBuffer.h"
#include "media/ImageBuffer.h"
#include "media/MediaHooks.h"
#include "panel/preview/ScenePreviewComponent.h"
#include "panel/property/EffectItemControlMaker.h"
#include "panel/property/EffectItemBaseControl.h"
#include "panel/property/EffectSetting.h"
#include "panel/property/SettingComponent.h"
#include "panel/tool/EffectColorSettingComponent.h"
#include "panel/tool/EffectTextSettingComponent.h"
#include "panel/tool/EffectTimeSettingComponent.h"
#include "panel/tool/HistogramComponent.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/GuiApplication.h"
#include "platform/ui/KeyState.h"
#include "platform/ui/VirtualKey.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/NativeWindow.h"
#include "platform/ui/WaitHandles.h"
#include "plugin/CommonEditSection.h"
#include "plugin/FilterPluginEffect.h"
#include "plugin/FilterPluginService.h"
#include "plugin/InputFileInfo.h"
#include "plugin/InputPlugin.h"
#include "plugin/InputService.h"
#include "plugin/LayerDropFile.h"
#include "plugin/OutputRender.h"
#include "plugin/ModuleService.h"
#include "plugin/PluginHooks.h"
#include "plugin/OutputPlugin.h"
#include "plugin/OutputService.h"
#include "platform/audio/SoundFile.h"
#include "core/FileName.h"
#include "media/RenderBuffer.h"
#include "render/RenderAudioWorker.h"
#include "render/RenderVideoWorker.h"
#include "render/RenderWorkerBase.h"
#include "render/TextPartEffects.h"
#include "media/ResourceBuffer.h"
#include "script/EffectScriptRun.h"
#include "script/ScriptPlugin.h"
#include "script/ScriptService.h"
#include "command/EditCommand.h"
#include "command/TimelineStandIn.h"
#include "panel/preview/PreviewControl.h"
#include "panel/preview/PreviewEditComponent.h"
#include "panel/timeline/EditComponent.h"
#include "panel/timeline/EditLayerHeaderControl.h"
#include "panel/timeline/EditLayerObjectControl.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/ProjectHooks.h"
#include "render/AudioCache.h"
#include "render/ImageCache.h"
#include "render/IniFileCache.h"
#include "render/MediaCacheClear.h"
#include "render/MediaCacheHooks.h"
#include "render/ModelCache.h"
#include "render/MoviePlayer.h"
#include "render/RenderAudioWorker.h"
#include "render/RenderHooks.h"
#include "render/RenderService.h"
#include "render/RenderVideoWorker.h"
#include "render/SceneSubRender.h"
#include "render/VramCache.h"
#include "render/WaveformCache.h"
#include "script/ScriptHooks.h"
#include "script/ScriptModuleService.h"
#include "window/Clipboard.h"
#include "window/LayoutHooks.h"
#include "window/ModalWindowScope.h"
#include "window/MouseCursor.h"
#include "window/PopupMenu.h"
#include "window/ToolTips.h"
#include "window/WindowFooter.h"
#include "window/WindowHooks.h"
#include "window/WindowService.h"

namespace App {

namespace {

// Looks the singleton up afresh at the moment of the call. The result is null before the service's
// row is created and after it is released, so callers test it before use and do not keep it
// between calls.
template <class T>
T* find()
{
    return System::Singleton<T>::getInstance();
}

// Gives access to the value inside a command payload, or null when the payload is null or carries
// another type. The type has to match exactly: a Payload<std::wstring> asked for as std::string
// gives null. The pointer refers into the payload and is valid no longer than the payload itself.
template <class T>
const T* payloadOf(Event::CommandPayload* payload)
{
    const auto* typed = dynamic_cast<const Event::Payload<T>*>(payload);
    return typed ? &typed->value : nullptr;
}

// The commands whose work lies above the core: the posted exception and error
// boxes, the clipboard copy of a previewed frame and the layout.
void runCommand(Event::EventCommandType type, std::intptr_t, Event::CommandPayload* payload)
{
    // A command with a missing or wrongly typed payload, or whose service does not exist, is
    // dropped without a message. A new command type needs its own case here, since default ignores
    // it.
    switch (type) {
    case Event::EventCommandType::ShowException:
        // The event service has logged the text already; the box alone remains.
        if (const auto* text = payloadOf<std::string>(payload)) {
            // Takes narrow text under the exception caption, while ShowError below takes wide
            // text. Posting one command with the other's text type shows nothing, because
            // payloadOf then returns null.
            Dialog::showErrorBox(*text, Dialog::kExceptionCaption);
        }
        break;
    case Event::EventCommandType::ShowError:
        if (const auto* text = payloadOf<std::wstring>(payload)) {
            // The text goes in as an argument of a fixed "%s" format, so a per cent sign inside
            // it, as in "50% done", is shown as it stands and not read as a conversion. The other
            // showError and postError calls in these hooks do the same.
            Dialog::showError(L"%s", text->c_str());
        }
        break;
    // Two payload types share this command. For a borrowed image the payload holds a raw pointer,
    // for a posted one a shared_ptr that keeps the image alive until the command has run. The
    // first test checks both that the payload has the type and that the pointer in it is not null;
    // if either fails, the shared form is tried.
    case Event::EventCommandType::SetClipboardImage:
        // Sent with a borrowed image whose sender waits, or posted with the image itself.
        if (const auto* image = payloadOf<const Media::ImageBuffer*>(payload); image && *image) {
            System::Clipboard::setImage(**image);
        } else if (const auto* owned = payloadOf<std::shared_ptr<const Media::ImageBuffer>>(payload);
                   owned && *owned) {
            System::Clipboard::setImage(**owned);
        }
        break;
    case Event::EventCommandType::UpdateLayout:
        if (auto* windows = find<Window::WindowService>()) {
            windows->updateLayout();
        }
        break;
    // Second half of the postOutputFileEnd hook: that hook posts this command, and the output
    // service finishes here, when the command is run, rather than inside the call that posted it.
    case Event::EventCommandType::OutputFileEnd:
        if (auto* output = find<Plugin::OutputService>()) {
            output->outputFileEnd();
        }
        break;
    case Event::EventCommandType::ApplicationRestart:
        if (auto* edit = find<Edit::EditService>()) {
            edit->applicationRestart();
        }
        break;
    case Event::EventCommandType::HistogramUpdated:
        if (auto* histogram = find<Component::HistogramComponent>()) {
            histogram->updateView();
        }
        break;
    // Both section calls carry what they need in the payload, so the command type makes no
    // difference from here on.
    case Event::EventCommandType::CallEditSection:
    case Event::EventCommandType::CallEditSectionParam:
        Plugin::CommonEditSection::runSentCall(payload);
        break;
    default:
        break;
    }
}

// Shared by the project hooks and the media cache hooks, so both get the same answer. Without a
// render service nothing can play, and the answer is false.
bool isPlaying()
{
    auto* render = find<Render::RenderService>();
    return render && render->getPlayer().isPlaying();
}

// Null while there is no window service; the dialogs opened with it then have no owner window.
Platform::Ui::Window* mainWindow()
{
    auto* windows = find<Window::WindowService>();
    return windows ? windows->getMainWindow() : nullptr;
}

// The model names a filter as one text, "desc (*.a;*.b)", or already as the
// pickers' NUL-separated pairs; the pickers take the pairs.
std::wstring pickerFilter(const std::wstring& filter)
{
    // A NUL inside the text marks it as already being in pair form. Such a filter goes through
    // unchanged, since converting it a second time would append a stray pair.
    if (filter.find(L'\0') != std::wstring::npos) {
        return filter;
    }
    std::wstring patterns;
    // Searching from the end picks the last bracket pair, so brackets in the description do no
    // harm: "Sound (raw) (*.wav)" yields "*.wav". The close > open test rejects text such as ")(".
    const std::size_t open = filter.rfind(L'(');
    const std::size_t close = filter.rfind(L')');
    if (open != std::wstring::npos && close != std::wstring::npos && close > open) {
        patterns = filter.substr(open + 1, close - open - 1);
        // Patterns may also be separated by spaces: "(*.png *.jpg)" becomes "*.png;*.jpg".
        std::replace(patterns.begin(), patterns.end(), L' ', L';');
    }
    std::wstring pairs = filter;
    // The whole original text stays as the visible description. "Image (*.png *.jpg)" ends up as
    // that text, a NUL, "*.png;*.jpg" and a NUL. Text without brackets, or with nothing between
    // them, gets "*.*" so that the picker still lists files.
    pairs.push_back(L'\0');
    pairs += patterns.empty() ? L"*.*" : patterns;
    pairs.push_back(L'\0');
    // c_str() adds the closing NUL of the list.
    return pairs;
}

// The warning boxes that ask the user, captioned with the product name.
int askWarning(const std::wstring& text, Platform::Ui::MessageBoxButtons buttons,
               Platform::Ui::MessageBoxResult defaultButton)
{
    // Returns the button the user chose; the caller maps it to its own answer. The default button
    // is a parameter because the callers differ: askSave preselects Cancel, the plug-ins' confirm
    // preselects OK.
    Platform::Ui::MessageBoxRequest request;
    request.text = text;
    request.caption = System::toWideAnsi(Dialog::kApplicationCaption);
    request.icon = Platform::Ui::MessageBoxIcon::Warning;
    request.buttons = buttons;
    request.defaultButton = defaultButton;
    return Dialog::showInBoxFrame(request);
}

// Gives the core its way up to the dialogs, the window service, the edit service and the concrete
// cache classes, none of which it creates itself.
void fillCoreHooks(System::CoreHooks& hooks)
{
    hooks.stopBackupTimer = [] {
        if (auto* edit = find<Edit::EditService>()) {
            edit->stopBackupTimer();
        }
    };
    hooks.showException = [](const std::exception& e) { Dialog::showException(e); };
    // Called without arguments, unlike the recovery watch in Application, which passes the
    // faulting thread's hold and a wait time. Before the edit service exists there is no project
    // to recover and the call does nothing.
    hooks.recover = [] {
        if (auto* edit = find<Edit::EditService>()) {
            edit->applicationRecovery();
        }
    };
    hooks.showStartupError = [](const std::string& text) { Dialog::showErrorBox(text, Dialog::kExceptionCaption); };

    // The watches belong to the toolkit's loop, which the window service opens:
    // a timer cleared after the window service still leaves the loop.
    hooks.addLoopHandle = [](Sync::WaitHandle handle, std::function<void()> callback) {
        // The false return tells the caller that no watch was set up, as happens before the window
        // service exists. The callback is then discarded and will not be called.
        auto* windows = find<Window::WindowService>();
        if (!windows) {
            return false;
        }
        windows->addWaitHandle(handle, std::move(callback));
        return true;
    };
    // Goes straight to the toolkit by descriptor instead of through find, so removal does not
    // depend on the window service. addWindowWaitHandle and removeWindowWaitHandle, in contrast,
    // both go through the service.
    hooks.removeLoopHandle = [](Sync::WaitHandle handle) { Platform::Ui::removeWaitHandle(handle.fd); };

    // Menus first, then the layout, so that the layout pass works with the rebuilt menus.
    hooks.renewInterface = [] {
        if (auto* windows = find<Window::WindowService>()) {
            windows->rebuildMenus();
            windows->updateLayout();
        }
    };
    hooks.showLanguageNotice = [](const std::wstring& text) {
        Platform::Ui::MessageBoxRequest request;
        request.text = text;
        request.caption = L"Quelmo Vantor2";
        request.icon = Platform::Ui::MessageBoxIcon::Information;
        // The owner may be null, since the notice can be asked for while no main window exists.
        auto* windows = find<Window::WindowService>();
        request.owner = windows ? windows->getMainWindow() : nullptr;
        // Has to be constructed before the box opens and to live until it closes; as a local it
        // covers exactly the showMessageBox call below.
        const Window::ModalWindowScope modal;
        Platform::Ui::showMessageBox(request);
    };

    // The cache service gets its caches from these makers and so needs no knowledge of the
    // concrete classes. Each call makes a new cache; the returned shared_ptr is its first owner.
    hooks.makeImageCache = [] { return std::make_shared<Cache::ImageCache>(); };
    hooks.makeAudioCache = [] { return std::make_shared<Cache::AudioCache>(); };
    hooks.makeModelCache = [] { return std::make_shared<Cache::ModelCache>(); };
    hooks.makeWaveformCache = [] { return std::make_shared<Cache::WaveformCache>(); };
    // Built on an image cache passed by reference, so the image cache has to be made first.
    hooks.makeVramCache = [](Cache::ImageCache& image) { return std::make_shared<Cache::VramCache>(image); };
    hooks.makeIniFileCache = [] { return std::make_shared<Cache::IniFileCache>(); };

    // Posting and sending both go through the window service's static functions, so these need no
    // lookup here. The commands that need a higher layer come back down through runCommand, set
    // below.
    hooks.postCommand = &Window::WindowService::postCommand;
    hooks.sendCommand = &Window::WindowService::sendCommand;
    hooks.runCommand = &runCommand;
}

// Lets the media layer use effects, caches and input plug-ins that sit above it. Most of these
// callbacks answer with null or false when the service behind them is missing, which the media
// code has to be ready for.
void fillMediaHooks(Media::MediaHooks& hooks)
{
    // Only start-up's missing rasterizer-ordered views come here. The software
    // and most desktop GL drivers lack them, so a modal box would stop every
    // start; the warning goes to the log, where the renderer's report is.
    hooks.showWarningBox = [](const std::wstring& text, const std::wstring& caption) {
        System::Log::warnW("Media::Direct3DService::Direct3DService", L"%s: %s", caption.c_str(), text.c_str());
    };
    // Read on a model-cache loader thread; the map is rebuilt only at start-up.
    hooks.hasVideoExtension = [](const std::wstring& extension) {
        auto* input = find<Plugin::InputService>();
        return input != nullptr && input->hasExtension(extension, Plugin::InputService::Video);
    };
    // Direct function pointers, here and further down, are used where the target does its own
    // lookup or needs no service; lambdas are used where a service must be found or arguments
    // adapted.
    hooks.applyTextPartEffects = &Render::applyTextPartEffects;
    hooks.clipAngle = [](Media::ResourceBuffer& image, float start, float sweep, float centerX, float centerY,
                         std::int32_t blur, bool centered) {
        // The filter is fetched by its class together with the name it is registered under. The
        // two have to agree, and the text is a lookup key rather than a caption: translating or
        // rewording it here would miss the registered filter. The same holds for the two hooks
        // below.
        Effect::getRegisteredDefault<Effect::AngleClipFilter>(L"扇クリッピング")
            .clipAngle(image, start, sweep, centerX, centerY, blur, centered);
    };
    hooks.clipLine = [](Media::ResourceBuffer& image, float angle, std::int32_t width, float centerX, float centerY,
                        std::int32_t blur) {
        Effect::getRegisteredDefault<Effect::LineClipFilter>(L"斜めクリッピング")
            .clipLine(image, angle, width, centerX, centerY, blur);
    };
    hooks.blurMask = [](std::unique_ptr<Media::ResourceBuffer>&& image, std::int32_t size) {
        // Takes over the image: it is moved into the filter, and the caller goes on with the
        // returned buffer. The caller's own pointer must not be used for the picture afterwards.
        return Effect::getRegisteredDefault<Effect::BokashiFilter>(L"ぼかし").blur(std::move(image), size, 0.0f, 2);
    };
    // Null covers two cases at once, no cache service and no image cache, so both levels are
    // checked before the file is asked for.
    hooks.loadImageFile = [](const std::wstring& path) -> std::shared_ptr<Media::ImageBuffer> {
        auto* caches = System::Singleton<Cache::CacheService>::getInstance();
        Cache::ImageCache* images = caches != nullptr ? caches->getImageCache() : nullptr;
        return images != nullptr ? images->getImageFile(path) : nullptr;
    };
    // Writes the colour into the caller's array in the order red, green, blue, alpha. When the
    // name is unknown or the effect service is missing, it returns false and leaves the array
    // untouched, so a default the caller placed there survives.
    hooks.findPresetColor = [](const std::wstring& name, float color[4]) {
        auto* effects = find<Effect::EffectService>();
        const Effect::PresetColorDefine* preset =
            effects != nullptr ? effects->paletteManager.findPresetColor(name) : nullptr;
        if (preset == nullptr) {
            return false;
        }
        const Media::ColorF& c = preset->namedColor.color;
        color[0] = c.r;
        color[1] = c.g;
        color[2] = c.b;
        color[3] = c.a;
        return true;
    };
    hooks.loadPresetFile = [](const std::wstring& effect,
                              const std::wstring& reference) -> std::shared_ptr<System::IniFile> {
        const std::wstring path = Effect::EffectPresetManager::findPresetFile(effect, reference);
        auto* caches = System::Singleton<Cache::CacheService>::getInstance();
        Cache::IniFileCache* files = caches != nullptr ? caches->getIniFileCache() : nullptr;
        // The || binds tighter than the ?:, so the line reads as "if there is no path or no cache,
        // null, otherwise the cached file". The file comes from the shared INI cache and may be in
        // use elsewhere as well.
        return path.empty() || files == nullptr ? nullptr : files->getIniFile(path);
    };
    hooks.createPartEffect = [](System::IniFile& file,
                                const std::string& sectionName) -> std::shared_ptr<Effect::EffectBase> {
        const System::IniFile::SectionRef section = file.getSection(sectionName);
        const std::wstring name = section.getValue("effect.name").toString();
        auto* effects = find<Effect::EffectService>();
        // An effect service that is missing and a name it cannot create an effect for end the same
        // way, as a null effect that the test below turns into a null result.
        std::shared_ptr<Effect::EffectBase> effect = effects != nullptr ? effects->createEffect(name) : nullptr;
        // Accepts a filter that works on video or on video with audio. An audio filter, or an
        // effect of another kind, is created and then dropped again, since kind and media can be
        // read only from the made effect.
        if (!effect || effect->kind != Effect::EffectKind::Filter
            || (effect->media != Effect::EffectMedia::Video && effect->media != Effect::EffectMedia::VideoAudio)) {
            return nullptr;
        }
        // Loaded after the checks, so a rejected effect does not read the section at all.
        effect->loadIniSectionParameter(section);
        return effect;
    };
}

// Project changes reach the property and tool panels through these. The project model works
// without the panels: a hook whose panel does not exist does nothing, and showsObject answers
// false.
void fillProjectHooks(Edit::ProjectHooks& hooks)
{
    // Posted rather than shown, so the call does not wait for a box in the middle of an edit.
    hooks.postStatusMessage = [](const std::wstring& text) { Dialog::postError(L"%s", text.c_str()); };
    // The flag crosses the layer as an integer; zero means false, and other values mean true.
    hooks.stopPlayer = [](std::int32_t flag) {
        if (auto* render = find<Render::RenderService>()) {
            render->getPlayer().stop(flag != 0);
        }
    };
    hooks.forgetSectionState = [] {
        if (auto* panel = find<Component::SettingComponent>()) {
            panel->forgetSectionState();
        }
    };
    hooks.rebuildBlocks = [] {
        if (auto* panel = find<Component::SettingComponent>()) {
            panel->rebuildBlocks();
        }
    };
    hooks.showsObject = [] {
        auto* panel = find<Component::SettingComponent>();
        return panel && panel->showsObject();
    };
    hooks.refreshBlocks = [] {
        if (auto* panel = find<Component::SettingComponent>()) {
            panel->refreshBlocks();
        }
    };
    hooks.refreshTimeSetting = [](const std::shared_ptr<Edit::Object>& eventObject) {
        if (auto* panel = find<Component::EffectTimeSettingComponent>()) {
            panel->refreshTimeSetting(eventObject);
        }
    };
    hooks.refreshColor = [] {
        if (auto* panel = find<Component::EffectColorSettingComponent>()) {
            panel->refreshColor();
        }
    };
    hooks.refreshText = [] {
        if (auto* panel = find<Component::EffectTextSettingComponent>()) {
            panel->refreshText();
        }
    };
}

// The questions the project model puts to the user. A cancelled dialog comes back as a distinct
// answer, false, an empty optional or Cancel, so that the model can leave the project as it was.
void fillProjectDialogHooks(Edit::ProjectHooks& hooks)
{
    hooks.showConfirm = &Dialog::showConfirm;
    hooks.askSave = [](const std::wstring& text) {
        using namespace Platform::Ui;
        // Cancel is both the preselected button and the fallback. An answer other than Yes or No,
        // such as closing the box, counts as Cancel, so unsaved work is not given up by a reflex
        // key press.
        switch (askWarning(text, MessageBoxButtons::YesNoCancel, kResultCancel)) {
        case kResultYes: return Edit::SaveAnswer::Yes;
        case kResultNo: return Edit::SaveAnswer::No;
        default: return Edit::SaveAnswer::Cancel;
        }
    };
    hooks.showError = [](const std::wstring& text) { Dialog::showError(L"%s", text.c_str()); };
    hooks.selectOpenFile = [](std::wstring& path, const std::wstring& filter) {
        // The converted filter is a temporary that lives until the end of the full expression,
        // thus for the whole time the picker is open. Splitting the line so that only the c_str()
        // pointer is kept would leave that pointer dangling.
        return Dialog::selectOpenFile(path, pickerFilter(filter).c_str());
    };
    hooks.selectSaveFile = [](std::wstring& path, const std::wstring& filter) {
        return Dialog::selectSaveFile(path, pickerFilter(filter).c_str(), nullptr, true, Dialog::kOverwritePrompt);
    };
    hooks.inputString = [](const std::wstring& title, const std::wstring& initial) -> std::optional<std::wstring> {
        Dialog::InputStringDialog dialog(title, initial);
        // An empty optional means cancelled. A confirmed empty text comes back as an optional
        // holding an empty string, and the caller can tell the two apart.
        if (!dialog.show(mainWindow())) {
            return std::nullopt;
        }
        return dialog.getText();
    };
    hooks.showSceneDialog = [](Edit::SceneDialogValues& values) {
        Dialog::SceneDialog dialog;
        dialog.title = values.title.c_str();
        // The project layer holds the colour as four plain numbers, the dialog wants a ColorF. It
        // is copied in here and copied back after a confirmation, so a cancelled dialog leaves the
        // background in values as it was.
        Media::ColorF background{values.background[0], values.background[1], values.background[2],
                                 values.background[3]};
        // The name is optional: without one a null pointer goes in. The expression &*values.name
        // is reached only when the optional holds a value, because dereferencing an empty one is
        // undefined.
        if (!dialog.show(values.name ? &*values.name : nullptr, values.width, values.height, values.videoRate,
                         values.videoScale, values.audioRate, background, values.outputWidth, values.outputHeight,
                         values.outputAudio, false)) {
            return false;
        }
        values.background = {background.r, background.g, background.b, background.a};
        return true;
    };
}

// Joins the project to the footer, the input state kept by MouseCursor, the property panel's
// section and the input plug-ins. Without a cursor object the input questions answer as if no
// mouse button or key were in use.
void fillProjectWindowHooks(Edit::ProjectHooks& hooks)
{
    hooks.setFooterStatus = [](const std::wstring& text) {
        if (auto* windows = find<Window::WindowService>()) {
            windows->getFooter().setStatus(text, std::nullopt, 0.0);
        }
    };
    hooks.showToolTip = [](const std::wstring& text) { Window::ToolTips::showAtCursor(text, -1); };
    hooks.isCtrlDown = &Platform::Ui::isControlKeyDown;
    // The dispatcher's input state: the press, the focus widget and the hold-key target. The
    // controls that register as release targets are input targets of the dispatcher.
    hooks.dragStarted = [] {
        const auto* cursor = find<Window::MouseCursor>();
        return cursor != nullptr && cursor->hasDragMoved();
    };
    hooks.wasDoubleClick = [] {
        const auto* cursor = find<Window::MouseCursor>();
        return cursor != nullptr && cursor->isDoubleClick();
    };
    hooks.hasKeyboardFocus = [] {
        const auto* cursor = find<Window::MouseCursor>();
        return cursor != nullptr && cursor->getFocus() != nullptr;
    };
    // Empty when no control is registered as hold-key target. Checking the target first matters,
    // since a key code on its own would not show whether anyone waits for its release.
    hooks.releaseTargetCode = []() -> std::optional<std::int32_t> {
        const auto* cursor = find<Window::MouseCursor>();
        if (cursor == nullptr || cursor->getHoldKeyTarget() == nullptr) {
            return std::nullopt;
        }
        return cursor->getHoldKey();
    };
    hooks.setReleaseTarget = [](void* control, std::int32_t code) {
        if (auto* cursor = find<Window::MouseCursor>()) {
            // A static_cast from void* does not adjust the address. The caller therefore has to
            // convert its control to Window::WindowMouse* before passing it as void*; the address
            // of a derived object with several bases could otherwise point at the wrong part.
            cursor->setHoldKey(static_cast<Window::WindowMouse*>(control), code);
        }
    };
    hooks.shownSectionIndex = [] {
        auto* panel = find<Component::SettingComponent>();
        // -1 stands for "no section shown", both without the panel and when the panel shows no
        // object; 0 is a real index, the first section. The effect hook currentSectionIndex
        // differs: it answers 0 without the panel and does not ask whether an object is shown.
        return panel && panel->showsObject() ? panel->currentSectionIndex : std::int32_t{-1};
    };
    hooks.showSectionAt = [](std::int32_t frame) {
        if (auto* panel = find<Component::SettingComponent>()) {
            panel->selectSectionByFrame(frame);
        }
    };
    hooks.postQuit = &Platform::Ui::quitEventLoop;
    hooks.getMediaFileInfo = [](const std::wstring& path) -> std::optional<Edit::MediaFileInfo> {
        auto* input = find<Plugin::InputService>();
        // Accepts whichever input type opens the path, unlike the hooks that ask for a video or an
        // audio stream. No service and no readable file both give an empty result.
        const auto file = input ? input->getInputFileAnyType(path) : nullptr;
        if (!file) {
            return std::nullopt;
        }
        return Edit::MediaFileInfo{file->flags, file->width, file->height, file->rate, file->scale, file->sampleRate};
    };
}

// Render and plug-in timers run on the interface thread through the window service's wait handles.
void addWindowWaitHandle(Sync::WaitHandle handle, std::function<void()> callback)
{
    // The call has no result, so a handle offered before the window service exists is dropped
    // without the caller knowing. The core's addLoopHandle reports that case with false instead.
    if (auto* windows = find<Window::WindowService>()) {
        windows->addWaitHandle(handle, std::move(callback));
    }
}

void removeWindowWaitHandle(Sync::WaitHandle handle)
{
    // Nothing to do once the window service is gone.
    if (auto* windows = find<Window::WindowService>()) {
        windows->removeWaitHandle(handle);
    }
}

// What the renderer tells the interface: its timers, the footer, the mouse cursor and the scene
// preview's frame.
void fillRenderHooks(Render::RenderHooks& hooks)
{
    hooks.addWaitHandle = &addWindowWaitHandle;
    hooks.removeWaitHandle = &removeWindowWaitHandle;
    hooks.setFooterStatus = [](const std::wstring& text, const std::optional<std::wstring>& extra, double progress) {
        if (auto* windows = find<Window::WindowService>()) {
            windows->getFooter().setStatus(text, extra, progress);
        }
    };
    hooks.setPlayCursor = [](bool playing) {
        auto* cursor = find<Window::MouseCursor>();
        if (!cursor) {
            return;
        }
        const auto shape = playing ? Window::CursorShape::AppStarting : Window::CursorShape::Arrow;
        // Changes the cursor only when the shape differs. A repeated call with the same state
        // costs nothing, and the window cursor is not updated without need.
        if (cursor->getCursor() != shape) {
            cursor->setCursor(shape);
            cursor->updateWindowCursor();
        }
    };
    hooks.setScenePreviewFrame = [](std::int32_t frame, std::int32_t flag) {
        if (auto* preview = find<Component::ScenePreviewComponent>()) {
            preview->setFrame(frame, flag != 0);
        }
    };
}

// Lets the project wait for background reads and throw away rendered scene material before it
// changes what those were made from.
void fillProjectRenderHooks(Edit::ProjectHooks& hooks)
{
    hooks.waitPreloadIdle = [] {
        auto* caches = find<Cache::CacheService>();
        if (!caches) {
            return;
        }
        // The caches can be missing one by one, so each pointer is checked by itself, and a
        // missing image cache does not skip the wait for the other two.
        if (auto* image = caches->getImageCache()) {
            image->waitIdle();
        }
        if (auto* audio = caches->getAudioCache()) {
            audio->waitIdle();
        }
        if (auto* waveform = caches->getWaveformCache()) {
            // Waveform work is cancelled first and then waited for, while the image and audio
            // caches are allowed to finish what they have begun.
            waveform->cancelAndWait();
        }
    };
    // Rendered scene frames and audio must not outlive a change of scene.
    hooks.removeSceneCaches = [] {
        auto* caches = find<Cache::CacheService>();
        if (!caches) {
            return;
        }
        if (auto* image = caches->getImageCache()) {
            image->removeSceneEntries();
        }
        if (auto* audio = caches->getAudioCache()) {
            audio->removeSceneEntries();
        }
    };
    // Passes the whole project together with the edited scene, since which renders have become
    // stale is decided from both. This is narrower than removeSceneCaches above, which drops the
    // scene entries of both caches.
    hooks.removeStaleSceneRenders = [](Edit::Scene* edited) {
        if (auto* edit = find<Edit::EditService>()) {
            Cache::removeStaleSceneRenders(edit->project, edited);
        }
    };
    hooks.isPlaying = &isPlaying;
    hooks.isOutputRunning = [] {
        auto* output = find<Plugin::OutputService>();
        return output && output->isRunning();
    };
}

// The effects' popup entries as window menu items; submenus hold their children.
void addPopupEntries(Window::BaseMenu& menu, const std::vector<Effect::PopupMenuEntry>& entries)
{
    for (const auto& entry : entries) {
        // An entry with children becomes a submenu, filled by recursion. Its own command, radio
        // and checked fields are not used, because opening it runs no command. For {A, B{C, D}}, A
        // goes in as an item, then B is made with C and D inside it.
        if (!entry.children.empty()) {
            Window::BaseMenu sub(menu, entry.caption);
            addPopupEntries(sub, entry.children);
            if (!entry.enabled) {
                // A submenu is disabled by its position in the parent, while the plain items
                // further down are addressed by command id.
                Platform::Ui::setPositionEnabled(menu.menu, menu.getSubMenuPosition(sub), false);
            }
            continue;
        }
        Window::MenuItem item = menu.insertItem(entry.caption, entry.command);
        // The radio style is set before the check mark, so the mark is applied to an item that
        // already has its final style.
        if (entry.radio) {
            item.setRadioCheck();
        }
        Platform::Ui::setItemChecked(item.menu, item.commandId, entry.checked);
        if (!entry.enabled) {
            Platform::Ui::setItemEnabled(item.menu, item.commandId, false);
        }
    }
}

// The widest of the tables: effects reach through it to plug-ins, edit commands, script runs, the
// preview's view modes and the property panel.
void fillEffectHooks(Effect::EffectHooks& hooks)
{
    hooks.showError = [](const std::wstring& text) { Dialog::showError(L"%s", text.c_str()); };
    hooks.showExceptionBox = [](const std::wstring& text) {
        Dialog::showErrorBox(System::toNarrowAnsi(text), Dialog::kExceptionCaption);
    };
    // Without the module service the answer is false, so a file that cannot be checked is not
    // accepted.
    hooks.checkTrust = [](const std::wstring& fileName, const std::wstring& folderName, int fileType) {
        auto* modules = find<Plugin::ModuleService>();
        return modules && modules->checkTrust(fileName, folderName, fileType, false);
    };
    hooks.filterPlugins = [] {
        std::vector<Effect::FilterPluginEntry> entries;
        auto* plugins = find<Plugin::FilterPluginService>();
        if (!plugins) {
            return entries;
        }
        for (const auto& plugin : plugins->getPluginList()) {
            Effect::FilterPluginEntry entry;
            // Captures plugin by value, because the callback runs after this loop, and its loop
            // variable, are gone. A new effect is made on each call, and effects made from the
            // same entry share the plug-in.
            entry.create = [plugin] { return std::make_shared<Plugin::FilterPluginEffect>(plugin, true); };
            entry.typeName = "Plugin::FilterPluginEffect";
            entry.label = plugin->label;
            entry.kind = plugin->kind;
            entries.push_back(std::move(entry));
        }
        return entries;
    };
    hooks.hasInputExtension = [](const std::wstring& extension, int stream) {
        auto* input = find<Plugin::InputService>();
        return input && input->hasExtension(extension, stream);
    };
    hooks.getInputFile = [](const std::wstring& path, int stream) -> std::optional<Effect::InputFileInfo> {
        auto* input = find<Plugin::InputService>();
        const auto file = input ? input->getInputFile(path, stream) : nullptr;
        if (!file) {
            return std::nullopt;
        }
        // Hands out a description instead of the file, so the effect layer needs no knowledge of
        // the plug-in's file class.
        return Plugin::describeInputFile(*file);
    };
    hooks.readInputVideo = [](const std::wstring& path, std::int32_t frame) -> std::shared_ptr<Media::ImageBuffer> {
        auto* input = find<Plugin::InputService>();
        const auto file = input ? input->getInputFile(path, Plugin::InputService::Video) : nullptr;
        return file ? file->readVideo(frame) : nullptr;
    };
    hooks.moduleTypeLabel = &Plugin::ModuleService::getTypeLabel;
    hooks.inputFilter = [](const std::wstring& category) {
        auto* input = find<Plugin::InputService>();
        if (!input) {
            return std::wstring();
        }
        // Two categories are named and the rest falls through to the image filter, so a misspelt
        // category gives the image filter, not an error. Without the input service the result is
        // an empty string.
        return category == L"VideoFile"   ? input->getVideoFilter()
               : category == L"AudioFile" ? input->getAudioFilter()
                                          : input->getImageFilter();
    };
    hooks.showToolTip = [](const std::wstring& text) { Window::ToolTips::showAtCursor(text, -1); };
    hooks.isKeyDown = &Platform::Ui::isKeyDown;
    hooks.cameraFreeView = [] {
        auto* render = find<Render::RenderService>();
        return render != nullptr && render->getVideoWorker().inCameraFreeView();
    };
    hooks.setCameraFreeView = &Edit::EditCommand::setCameraFreeView;
    hooks.visibleClippingObject = [] {
        auto* render = find<Render::RenderService>();
        return render != nullptr && render->getVideoWorker().visibleClippingObject();
    };
    hooks.setVisibleClippingObjectView = &Edit::EditCommand::setVisibleClippingObjectView;
    hooks.showPopupMenu = [](const std::vector<Effect::PopupMenuEntry>& entries) {
        // The menu is built anew for each showing and lives until show returns; the entries have
        // to stay valid that long.
        Window::PopupMenu menu;
        addPopupEntries(menu, entries);
        menu.show();
    };
    hooks.postStatusMessage = [](const std::wstring& text) { Dialog::postError(L"%s", text.c_str()); };
    hooks.selectOpenFile = [](std::wstring& path, const std::wstring& filter) {
        return Dialog::selectOpenFile(path, pickerFilter(filter).c_str());
    };

    hooks.createObject = [](const wchar_t* effectName, std::int32_t layer, std::int32_t frame,
                            std::function<void(Edit::Object&)> callback) {
        // The callback gives the caller the new object for further setting up, so the creation and
        // that set-up stay within one command.
        Edit::EditCommand::createObject(effectName, layer, frame, callback);
    };
    hooks.addEffect = [](Edit::Object& object, const wchar_t* effectName) { object.addEffect(effectName); };
    hooks.setEffect = &Edit::EditCommand::setEffect;
    hooks.loadObjectAlias = &Edit::EditCommand::loadObjectAlias;
    hooks.loadEffectAlias = &Edit::EditCommand::loadEffectAlias;
    hooks.loadDroppedFile = &Edit::EditCommand::loadDroppedFile;
    hooks.canSeparateAudioObject = &Edit::EditCommand::canSeparateAudioObject;
    hooks.separateAudioObject = &Edit::EditCommand::separateAudioObject;
    // Until the timeline panel keeps the setting, it is read as the store holds it.
    hooks.separateVideoAudio = [] {
        System::IniFile* store = Setting::getUserSettingStore();
        // A missing store or a missing "Edit" section reads as false. The number form is used as a
        // switch: 1 separates the audio, 0 does not.
        return store != nullptr && store->hasSection("Edit") &&
               store->getSection("Edit").findValue("SeparateVideoAudio").toInt(0) != 0;
    };
    hooks.registerLayerDropFile = [](const wchar_t* pluginName, const wchar_t* effectName,
                                     const std::wstring& filter) {
        if (auto* input = find<Plugin::InputService>()) {
            Effect::LayerDropFile::registerLayerDropFile(*input, pluginName, effectName, filter);
        }
    };

    hooks.defaultScriptEngine = []() -> std::shared_ptr<Plugin::ScriptPlugin> {
        auto* scripts = find<Plugin::ScriptService>();
        // Gives null when there is no script service, while findScriptEngine below throws. A
        // caller of this hook has to test the result; a caller asking by tag may rely on not
        // getting past a missing service.
        return scripts ? scripts->findScriptPlugin() : nullptr;
    };
    hooks.findScriptEngine = [](const char* tag) -> std::shared_ptr<Plugin::ScriptPlugin> {
        auto* scripts = find<Plugin::ScriptService>();
        if (scripts == nullptr) {
            // Uses the same kind of exception as the service itself would, so callers handle a
            // missing service and a failed lookup in one place.
            throw System::makeException("Plugin::ScriptService::findScriptPlugin", "not found script plugin.");
        }
        return scripts->findScriptPlugin(tag);
    };
    hooks.runEffectScript = &Plugin::runEffectScript;
    hooks.runSceneChangeScript = &Plugin::runSceneChangeScript;
    hooks.runTextScripts = &Plugin::runTextScripts;
    hooks.runMovementScript = &Plugin::runMovementScript;

    hooks.makeItemControl = [](Effect::ItemControlKind kind, Component::EffectSetting* block,
                               Window::WindowControlList& rows, const std::shared_ptr<Effect::EffectBase>& effect,
                               Effect::EffectItem& item) -> std::shared_ptr<Component::EffectItemBaseControl> {
        // Rows exist only while the property panel does.
        if (!find<Component::SettingComponent>()) {
            return {};
        }
        return Component::EffectItemControlMaker::make(kind, block, rows, effect, item);
    };
    hooks.enableRowHover = &Component::EffectSetting::enableRowHover;
    hooks.addRowButton = &Component::EffectSetting::addRowButton;
    // The pointer is borrowed from the panel's shared targetObject. It is good for a look within
    // the current call; kept longer, it can outlive the object once the panel turns to another
    // one.
    hooks.propertyObject = []() -> const Edit::Object* {
        const auto* panel = find<Component::SettingComponent>();
        return panel != nullptr ? panel->targetObject.get() : nullptr;
    };
    hooks.currentSectionIndex = [] {
        const auto* panel = find<Component::SettingComponent>();
        return panel != nullptr ? panel->currentSectionIndex : std::int32_t{0};
    };
    hooks.selectSectionByFrame = [](std::int32_t frame) {
        if (auto* panel = find<Component::SettingComponent>()) {
            panel->selectSectionByFrame(frame);
        }
    };
}

// The window layer needs little from above: boxes for its errors and the script service, which
// works out expressions typed into a number field.
void fillWindowHooks(Window::WindowHooks& hooks)
{
    hooks.showExceptionBox = &Dialog::showExceptionBox;
    hooks.showError = [](const std::wstring& text) { Dialog::showError(L"%s", text.c_str()); };
    hooks.executeCalc = [](const std::wstring& text) {
        auto* scripts = find<Plugin::ScriptService>();
        if (scripts == nullptr) {
            // Throws because there is no neutral number to return: a made-up value would be taken
            // for the result of the typed expression.
            throw System::makeException("Plugin::ScriptService::executeCalc", "no default script plugin.");
        }
        return scripts->executeCalc(text);
    };
}

// Serves the layout menu: errors, the name prompt, confirmation and the menu rebuild after a
// change.
void fillLayoutHooks(Window::LayoutHooks& hooks)
{
    hooks.showError = [](const std::wstring& text) { Dialog::showError(L"%s", text.c_str()); };
    hooks.askLayoutName = [](std::wstring& name, const std::vector<std::wstring>& names) {
        // The name works both ways: it is the text the dialog starts with, and it receives the new
        // text once the dialog is confirmed. The existing names are offered as choices in the
        // combo box.
        Dialog::InputNameComboBoxDialog dialog(L"レイアウト名", name, names);
        dialog.title = L"レイアウトを作成";
        if (!dialog.show()) {
            return false;
        }
        name = dialog.getText();
        return true;
    };
    hooks.confirm = [](const std::wstring& text) { return Dialog::showConfirm(text, true); };
    hooks.layoutsChanged = [] {
        if (auto* windows = find<Window::WindowService>()) {
            // The window menus list the layouts, so they are rebuilt after one is added, renamed
            // or removed.
            windows->rebuildMenus();
        }
    };
}

}  // namespace

// Supplies the media caches with decoded files and rendered scenes. These callbacks can run on
// loader and render threads, so one added here must not touch windows or panels directly.
void fillMediaCacheHooks(Cache::MediaCacheHooks& hooks)
{
    hooks.makeTrackName = [](const std::wstring& path, std::int32_t track) {
        return Plugin::InputService::MakeMultiTrackFileName(path, track);
    };
    hooks.timeToFrame = [](const std::wstring& name, double time) {
        auto* input = find<Plugin::InputService>();
        const auto file = input ? input->getInputFile(name, Plugin::InputService::Video) : nullptr;
        // -1 means the file could not be opened; frame numbers start at 0, so the caller can tell
        // the two apart.
        return file ? file->timeToFrame(time) : -1;
    };
    hooks.getAudioInfo = [](const std::wstring& name, std::int32_t& rate, std::int64_t& count) {
        auto* input = find<Plugin::InputService>();
        const auto file = input ? input->getInputFile(name, Plugin::InputService::Audio) : nullptr;
        // On failure both output arguments keep the caller's values; they are meaningful only
        // after true.
        if (!file) {
            return false;
        }
        rate = file->sampleRate;
        count = file->audioSampleCount;
        return true;
    };
    hooks.readVideo = [](const std::wstring& name, std::int32_t frame) -> std::shared_ptr<Media::ImageBuffer> {
        auto* input = find<Plugin::InputService>();
        const auto file = input ? input->getInputFile(name, Plugin::InputService::Video) : nullptr;
        // A null buffer means that the file could not be opened or that the read itself gave none;
        // the hook does not tell the two apart.
        return file ? file->readVideo(frame) : nullptr;
    };
    hooks.readAudio = [](const std::wstring& name, std::int32_t block) -> std::shared_ptr<Media::AudioBlockBuffer> {
        auto* input = find<Plugin::InputService>();
        const auto file = input ? input->getInputFile(name, Plugin::InputService::Audio) : nullptr;
        return file ? file->readAudio(block) : nullptr;
    };
    // Both run inside a render task's read section, as the caches' preloads do.
    hooks.renderSceneFrame = [](const std::wstring& name, std::int32_t frame) -> std::shared_ptr<Media::ImageBuffer> {
        auto* render = find<Render::RenderService>();
        auto* edit = find<Edit::EditService>();
        // A scene is cached under a media name that holds its id. The path is name, id, scene,
        // render: a name without an id, an id no longer in the project or a missing service each
        // end in null, with no render requested.
        const auto id = Render::sceneIdOfMediaName(name);
        const auto scene = edit && id ? edit->project.findScene(*id) : nullptr;
        if (!render || !scene) {
            return nullptr;
        }
        return Render::renderSceneFrameAndWait(render->getVideoWorker(), *scene, frame);
    };
    hooks.createSceneAudioBlock = [](const std::wstring& name, std::int32_t block,
                                     const std::function<void(std::shared_ptr<Media::AudioBlockBuffer>)>& done) {
        auto* render = find<Render::RenderService>();
        auto* edit = find<Edit::EditService>();
        const auto id = Render::sceneIdOfMediaName(name);
        const auto scene = edit && id ? edit->project.findScene(*id) : nullptr;
        // Returns without calling done, so the caller must not take the callback for granted: if
        // it did not run, no block was made.
        if (!render || !scene) {
            return;
        }
        Render::createSceneAudioBlockAndWait(render->getAudioWorker(), *scene, block, done);
    };
    hooks.getAudioCache = []() -> Cache::AudioCache* {
        auto* caches = find<Cache::CacheService>();
        return caches ? caches->getAudioCache() : nullptr;
    };
    hooks.isPlaying = &isPlaying;
    hooks.isOutputRunning = [] {
        auto* output = find<Plugin::OutputService>();
        return output && output->isRunning();
    };
    hooks.postMainWindowCommand = [](std::intptr_t parameter) {
        // The cache layer holds the command as a bare integer; it has to be a valid
        // EventCommandType value. Posting moves the work off the calling thread.
        Event::postEventCommand(static_cast<Event::EventCommandType>(parameter), 0, nullptr);
    };
    // Render workers ask while they hold the project's read lock.
    hooks.findScene = [](const std::wstring& name, Cache::SceneMediaInfo& info) {
        // Fills info and returns true when the scene exists. The project is read here without
        // taking a lock, which is why the caller has to hold one already.
        auto* edit = find<Edit::EditService>();
        return edit && Cache::findSceneMediaInfo(edit->project, name, info);
    };
    hooks.clearInputFiles = [] {
        if (auto* input = find<Plugin::InputService>()) {
            input->clearInputFileCache();
        }
    };
    // Render threads ask: only the value the panel publishes, never the panel or the project.
    hooks.scenePreviewScene = [] { return Component::ScenePreviewComponent::getPublishedScene(); };
}

// Gives the output plug-ins the current scene's settings and access to rendered frames and audio.
static void fillPluginSceneHooks(Plugin::PluginHooks& hooks)
{
    hooks.getOutputScene = []() -> std::optional<Plugin::OutputSceneSettings> {
        auto* edit = find<Edit::EditService>();
        const std::shared_ptr<Edit::Scene> scene = edit ? edit->getCurrentScene() : nullptr;
        // A scene can only have come from the edit service, so past this test edit is not null and
        // the project path below can be read without a second check.
        if (!scene) {
            return std::nullopt;
        }
        // A copy of the values, not a view of the scene. Later edits do not change the settings an
        // output has already started with.
        Plugin::OutputSceneSettings out;
        out.sceneIndex = scene->id;
        out.lastFrame = scene->layers.lastFrame;
        out.width = scene->width;
        out.height = scene->height;
        out.outputWidth = scene->outputWidth;
        out.outputHeight = scene->outputHeight;
        out.rate = scene->videoRate;
        out.scale = scene->videoScale;
        out.audioRate = scene->audioRate;
        out.audioOutput = scene->outputAudio;
        out.cursorFrame = scene->view.cursorFrame;
        out.selectionStart = scene->view.selectedFrameStart;
        out.selectionEnd = scene->view.selectedFrameEnd;
        out.lastOutputPath = scene->outputFile;
        out.projectPath = edit->project.path;
        return out;
    };
    hooks.setLastOutputPath = [](const std::wstring& path) {
        auto* edit = find<Edit::EditService>();
        // The if declares the scene and tests it in one go: without a service or a current scene
        // the path is not stored.
        if (const std::shared_ptr<Edit::Scene> scene = edit ? edit->getCurrentScene() : nullptr) {
            // Stored in expanded form, and handed back as lastOutputPath by getOutputScene above.
            scene->outputFile = System::FileName::expandedPath(path);
        }
    };
    hooks.renderFrame = [](std::int32_t sceneIndex, std::int32_t frame, std::int32_t width, std::int32_t height,
                           std::uint32_t format, bool straightAlpha) -> std::shared_ptr<Media::ImageBuffer> {
        auto* render = find<Render::RenderService>();
        // The size, pixel format and alpha form are chosen by the caller for this one frame,
        // independently of the scene's own settings. Null means that there is no render service or
        // that the render gave no image.
        return render ? Plugin::renderOutputFrame(render->getVideoWorker(), sceneIndex, frame, width, height, format,
                                                  straightAlpha)
                      : nullptr;
    };
    hooks.renderAudio = [](std::int32_t sceneIndex, std::int32_t frame,
                           std::uint32_t formatTag) -> std::shared_ptr<Media::RawAudioBuffer> {
        auto* render = find<Render::RenderService>();
        return render ? Plugin::renderOutputAudio(render->getAudioWorker(), sceneIndex, frame, formatTag) : nullptr;
    };
    hooks.waitRenderIdle = [] {
        if (auto* render = find<Render::RenderService>()) {
            // Video first, then audio. On return each queue has been empty once, but nothing stops
            // new requests, so the caller must have ceased asking for frames beforehand.
            render->getVideoWorker().getThread().waitIdle();
            render->getAudioWorker().getThread().waitIdle();
        }
    };
}

namespace {

// The save picker's extension of a writer: its buttons and texts, the writer's slots.
class WriterPickerExtension final : public Dialog::FileDialogTemplate, private Plugin::OutputPickerItems {
public:
    // The writer is kept by reference and has to outlive the extension. Showing the picker is left
    // to the caller; construction only registers the object in open.
    explicit WriterPickerExtension(Plugin::OutputPlugin& writer)
        : Dialog::FileDialogTemplate(kOutputSettingTemplate), writer_(writer)
    {
        // From here until the destructor runs, settings dialogs and getOwnerWindowId take this
        // picker as their owner. There is one slot, so one extension may exist at a time.
        open = this;
    }
    // Resets the slot to null, also when the picker ends by an exception, because the extension is
    // a local of the hook that shows it. Otherwise later dialogs would take a destroyed picker for
    // their owner.
    ~WriterPickerExtension() override { open = nullptr; }

    // The writer receives this object as its OutputPickerItems. It can set the texts of the
    // picker's controls through that interface but does not see the dialog class behind it.
    void onInitDialog() override { writer_.onInitDialog(*this); }
    void onCommand(std::int32_t control) override { writer_.onCommand(*this, control); }

    // The extension of the picker that shows now; plug-ins' settings dialogs belong to it.
    static WriterPickerExtension* open;

private:
    // Implements the writer's interface by passing the text on to the dialog base. The qualified
    // name is needed: a plain setItemText here would call this override again and recurse without
    // end.
    void setItemText(std::int32_t id, const std::wstring& text) override
    {
        FileDialogTemplate::setItemText(id, text);
    }

    // Borrowed; the writer belongs to the caller of the selectSaveFile hook.
    Plugin::OutputPlugin& writer_;
};

// Null while no save picker is open, which is the signal to fall back to the main window.
WriterPickerExtension* WriterPickerExtension::open = nullptr;

}  // namespace

// The settings a writer may ask for while its save picker is open. Called from
// fillPluginWindowHooks, so fillHooks does not list it.
static void fillPluginSettingHooks(Plugin::PluginHooks& hooks)
{
    hooks.editSceneOutputSetting = [] {
        auto* edit = find<Edit::EditService>();
        const std::shared_ptr<Edit::Scene> scene = edit ? edit->getCurrentScene() : nullptr;
        if (!scene) {
            return false;
        }
        // The dialog works on copies. Cancelling leaves the scene alone, and of the confirmed
        // values only the output size and the audio switch go back: the frame size, rates and
        // background are passed in but not stored.
        std::int32_t width = scene->width;
        std::int32_t height = scene->height;
        std::int32_t videoRate = scene->videoRate;
        std::int32_t videoScale = scene->videoScale;
        std::int32_t audioRate = scene->audioRate;
        Media::ColorF background{scene->background[0], scene->background[1], scene->background[2],
                                 scene->background[3]};
        std::int32_t outputWidth = scene->outputWidth;
        std::int32_t outputHeight = scene->outputHeight;
        bool outputAudio = scene->outputAudio;
        Dialog::SceneDialog dialog;
        dialog.title = L"シーンの設定";
        // With the save picker open, the dialog belongs to the picker's own area, so it appears
        // above it; otherwise it is opened without an owner.
        QWidget* owner = WriterPickerExtension::open != nullptr ? WriterPickerExtension::open->area : nullptr;
        if (!dialog.show(nullptr, width, height, videoRate, videoScale, audioRate, background, outputWidth,
                         outputHeight, outputAudio, true, owner)) {
            return false;
        }
        // Opened after the dialog has closed, so the project is not held while the user thinks.
        // The local stays alive until the return, and the three assignments below lie within the
        // one section.
        Edit::UpdateSection section = edit->beginUpdateSection();
        scene->outputWidth = outputWidth;
        scene->outputHeight = outputHeight;
        scene->outputAudio = outputAudio;
        return true;
    };
    hooks.choosePopupItem = [](const std::vector<std::wstring>& choices, int checked) {
        int chosen = -1;
        Window::PopupMenu menu;
        for (std::size_t i = 0; i < choices.size(); ++i) {
            // chosen is captured by reference and the index by value: the loop variable changes,
            // while each item needs its own number. The reference is good because the menu is
            // shown and answered before this function returns.
            Window::MenuItem item = menu.insertItem(choices[i], [&chosen, i] { chosen = static_cast<int>(i); });
            item.setRadioCheck();
            // For three choices with checked = 1, the second item carries the mark; picking the
            // third returns 2. A checked value outside the list, such as -1, marks none.
            Platform::Ui::setItemChecked(item.menu, item.commandId, static_cast<int>(i) == checked);
        }
        menu.show();
        // Still -1 if the menu was closed without a choice.
        return chosen;
    };
    hooks.inputInteger = [](const std::wstring& title, const std::wstring& label, std::int32_t value,
                            std::int32_t minimum, std::int32_t maximum) -> std::optional<std::int32_t> {
        Dialog::InputIntegerDialog dialog(title, label, value, minimum, maximum);
        // Cancelling gives an empty optional, so a confirmed 0 is not mistaken for it.
        if (!dialog.show(mainWindow())) {
            return std::nullopt;
        }
        return dialog.getValue();
    };
    hooks.showImageSaveSetting = [](const std::wstring& title, std::int32_t& transparent, std::int32_t& quality) {
        Dialog::ImageSaveSettingDialog dialog(title);
        return dialog.show(transparent, quality, mainWindow());
    };
}

// What an output needs from the interface: the save picker, the input lock while it runs,
// messages, and the notice and sound at its end.
static void fillPluginWindowHooks(Plugin::PluginHooks& hooks)
{
    hooks.selectSaveFile = [](std::wstring& path, const std::wstring& title, const std::wstring& filter,
                              Plugin::OutputPlugin& writer, bool singleFile) {
        // Created just before the picker and destroyed right after it, so
        // WriterPickerExtension::open is set for exactly the time the picker shows.
        WriterPickerExtension extension(writer);
        // The overwrite question is asked for a writer that makes a single file. For a writer of
        // several files the chosen name need not be one of the files written, so the flags are 0.
        return Dialog::selectSaveFile(path, filter.c_str(), title.c_str(), singleFile,
                                      singleFile ? Dialog::kOverwritePrompt : 0, &extension);
    };
    fillPluginSettingHooks(hooks);
    // Close, Escape and a right-button release ask whether to abort; the lock drops them afterwards.
    hooks.setOutputState = [](bool running, std::function<void(int)> abortHook) {
        auto* windows = find<Window::WindowService>();
        if (!windows) {
            return;
        }
        if (!running) {
            // The end of the output gives input back to the windows and with it drops the message
            // handler, including its copy of abortHook.
            windows->setInputEnabled(true);
            return;
        }
        // abortHook is captured by value, because messages arrive long after this call has
        // returned. The handler stays in place until the call with running = false.
        windows->setInputEnabled(false, [abortHook](Platform::Ui::Window&, const Platform::Ui::Message& message) {
            using Platform::Ui::MessageType;
            const bool escape = message.type == MessageType::KeyDown && message.key == 0x1B;
            if (message.type == MessageType::Close || escape) {
                // The hook is told which message led to the request: the message type for a close
                // or the Escape key, 0 when it came from the popup menu below.
                abortHook(static_cast<int>(message.type));
            } else if (message.type == MessageType::RButtonUp) {
                Window::PopupMenu menu;
                menu.insertItem(L"ファイル出力を中断", [abortHook] { abortHook(0); });
                menu.show();
            }
            // Also returned for messages that asked for an abort: the answer lies with abortHook,
            // and the message itself goes no further.
            return false;
        });
    };
    hooks.setFooterStatus = [](const std::wstring& text, const std::optional<std::wstring>& extra, double progress) {
        if (auto* windows = find<Window::WindowService>()) {
            windows->getFooter().setStatus(text, extra, progress);
        }
    };
    hooks.addWaitHandle = &addWindowWaitHandle;
    hooks.removeWaitHandle = &removeWindowWaitHandle;
    hooks.confirm = [](const std::wstring& text, const std::wstring&) {
        using namespace Platform::Ui;
        // The second text of the hook is not used: the box takes its caption from askWarning.
        // Closing the box counts as a refusal, since only the OK result gives true.
        return askWarning(text, MessageBoxButtons::OkCancel, kResultOk) == kResultOk;
    };
    hooks.showError = [](const std::wstring& text) { Dialog::showError(L"%s", text.c_str()); };
    // The text is wrapped in an exception so that it takes the same posted route as a real one;
    // the caller does not wait for the box.
    hooks.postException = [](const std::string& text) { Dialog::postException(std::runtime_error(text)); };
    // Can be called from the output's own thread: posting hands the finish over to the command
    // loop, where runCommand calls outputFileEnd.
    hooks.postOutputFileEnd = [] { Event::postEventCommand(Event::EventCommandType::OutputFileEnd, 0); };
    hooks.notifyFileOutputComplete = &Window::WindowService::notifyFileOutputComplete;
    hooks.getOutputCompleteSoundFile = []() -> std::wstring {
        auto* edit = find<Edit::EditService>();
        return edit ? edit->settings.outputCompleteSoundFile : std::wstring();
    };
    hooks.playSoundFile = [](const std::wstring& path) {
        // Expanded here, since the setting may hold a path in the short form the program stores.
        Platform::Audio::playSoundFile(std::filesystem::path(System::FileName::expandedPath(path)));
    };
}

// Scripts ask whether an output is running and can read the audio of a scene.
void fillScriptHooks(Script::ScriptHooks& hooks)
{
    hooks.isOutputRunning = [] {
        auto* output = find<Plugin::OutputService>();
        return output && output->isRunning();
    };
    hooks.requestSceneAudio = [](Edit::Scene& scene, std::int32_t frame)
        -> std::shared_ptr<Render::RenderAudioWorker::RenderingBuffer> {
        auto* render = find<Render::RenderService>();
        // This only requests the buffer; null means that there is no render service to make it.
        return render ? render->getAudioWorker().requestRenderingBuffer(scene, frame) : nullptr;
    };
}

// The remaining plug-in hooks, in the same table as the two functions above: trust and install
// questions, the windows plug-ins may use as owners, and the timeline's position and scroll.
void fillPluginHooks(Plugin::PluginHooks& hooks)
{
    hooks.confirmTrustModule = &Dialog::ConfirmTrustModule::confirmNewFile;
    hooks.confirmInstallFile = &Dialog::ConfirmTrustModule::confirmInstallFile;
    hooks.confirmInstallPackage = &Dialog::ConfirmTrustModule::confirmInstallPackage;
    hooks.confirmUninstallPackage = &Dialog::ConfirmTrustModule::confirmUninstallPackage;
    // Restarts directly within the call. The ApplicationRestart command ends in the same function
    // but goes through the event loop.
    hooks.requestRestart = [] {
        if (auto* edit = find<Edit::EditService>()) {
            edit->applicationRestart();
        }
    };
    hooks.showExceptionBox = [](const std::string& text) { Dialog::showErrorBox(text, Dialog::kExceptionCaption); };
    hooks.getOwnerWindowId = [] {
        // Plug-ins open their own dialogs with this window as owner. While the save picker shows
        // it has to be the picker; owned by the main window, the dialog could end up behind it.
        return WriterPickerExtension::open != nullptr ? WriterPickerExtension::open->nativeWindowId()
                                                       : Platform::Ui::nativeWindowId(mainWindow());
    };
    hooks.getMainWindowId = [] { return Platform::Ui::nativeWindowId(mainWindow()); };
    hooks.setTimelineScroll = [](std::int32_t layer, std::int32_t frame) {
        if (auto* timeline = find<Component::EditComponent>()) {
            timeline->setScroll(layer, frame);
        }
    };
    hooks.setSelectFrameRange = [](std::int32_t start, std::int32_t end) {
        if (auto* timeline = find<Component::EditComponent>()) {
            timeline->setSelectFrameRange(start, end);
        }
    };
    hooks.getTimelinePoint = [](const std::optional<std::pair<std::int32_t, std::int32_t>>& screen)
        -> std::optional<Plugin::TimelinePoint> {
        auto* timeline = find<Component::EditComponent>();
        const auto* strip = timeline != nullptr ? timeline->getStrip() : nullptr;
        // The strip can exist before it has a window, and without one neither the conversion below
        // nor the rectangles mean anything.
        if (strip == nullptr || strip->window == nullptr) {
            return std::nullopt;
        }
        Plugin::TimelinePoint point;
        point.x = strip->lastMouseX;
        point.y = strip->lastMouseY;
        // Without a given point, the last mouse position in the strip is used, which is already in
        // window coordinates. A given point is in screen coordinates and is converted in place by
        // screenToClient.
        if (screen) {
            point.x = screen->first;
            point.y = screen->second;
            strip->window->screenToClient(point.x, point.y);
        }
        point.left = strip->fullRect.x;
        point.top = strip->fullRect.y;
        point.layerHeight = timeline->getLayerHeight();
        point.zoom = timeline->getZoom();
        point.firstLayer = timeline->getFirstLayer();
        point.firstFrame = timeline->getFirstFrame();
        // Comes last, as it needs the converted coordinates. It tests the visible, clipped part,
        // while left and top come from the full strip, the origin for turning x and y into frame
        // and layer.
        point.inside = strip->clippedRect.contains(point.x, point.y);
        return point;
    };
    hooks.getScriptModuleInfoList = [] {
        auto* modules = find<Plugin::ScriptModuleService>();
        // An empty list stands both for no service and for no modules.
        return modules != nullptr ? modules->getModuleInfoList() : std::vector<Effect::ModuleInfo>();
    };
    hooks.registerScriptModule = [](const SCRIPT_MODULE_TABLE* table, const std::wstring& pluginPath) {
        if (auto* modules = find<Plugin::ScriptModuleService>()) {
            modules->registerPlugin(table, pluginPath);
        }
    };
    hooks.showAviFileSaveDialog = [](std::wstring& videoType, std::wstring& audioType) {
        Dialog::AviFileSaveDialog dialog;
        dialog.title = L"AVIファイル出力";
        return dialog.show(nullptr, videoType, audioType);
    };
}

// Connects the edit commands to the timeline and preview panels, so that a menu command and the
// panel's own controls act on the same state.
static void fillEditCommandHooks(Edit::EditCommandHooks& hooks)
{
    hooks.focusTextEditor = [] {
        if (auto* panel = find<Component::EffectTextSettingComponent>()) {
            panel->focusEditor();
        }
    };
    hooks.copyFrameToClipboard = [](bool keepAlpha) {
        if (auto* preview = find<Component::PreviewEditComponent>()) {
            preview->copyFrameToClipboard(keepAlpha);
        }
    };
    // Through the timeline panel when it exists; the model's forms without it.
    const auto strip = [](void (Component::EditLayerObjectControl::*select)(), void (*otherwise)()) {
        return [select, otherwise] {
            auto* timeline = find<Component::EditComponent>();
            if (timeline != nullptr && timeline->getStrip() != nullptr) {
                (timeline->getStrip()->*select)();
            } else {
                otherwise();
            }
        };
    };
    const auto header = [](void (Component::EditLayerHeaderControl::*operation)(std::int32_t),
                           void (*otherwise)(std::int32_t)) {
        // The same choice as strip above, for operations that take a layer number; both targets
        // receive the same number.
        return [operation, otherwise](std::int32_t layer) {
            auto* timeline = find<Component::EditComponent>();
            if (timeline != nullptr && timeline->getHeader() != nullptr) {
                (timeline->getHeader()->*operation)(layer);
            } else {
                otherwise(layer);
            }
        };
    };
    hooks.selectAllObjects =
        strip(&Component::EditLayerObjectControl::selectAllObjects, &Edit::TimelineStandIn::selectAllObjects);
    hooks.selectObjectsAfterCursor = strip(&Component::EditLayerObjectControl::selectObjectsAfterCursor,
                                           &Edit::TimelineStandIn::selectObjectsAfterCursor);
    hooks.selectObjectsBeforeCursor = strip(&Component::EditLayerObjectControl::selectObjectsBeforeCursor,
                                            &Edit::TimelineStandIn::selectObjectsBeforeCursor);
    hooks.selectObjectsAtCursor = strip(&Component::EditLayerObjectControl::selectObjectsAtCursor,
                                        &Edit::TimelineStandIn::selectObjectsAtCursor);
    hooks.renameLayer = header(&Component::EditLayerHeaderControl::renameLayer, &Edit::TimelineStandIn::renameLayer);
    hooks.insertLayer = header(&Component::EditLayerHeaderControl::insertLayer, &Edit::TimelineStandIn::insertLayer);
    hooks.deleteLayer = header(&Component::EditLayerHeaderControl::deleteLayer, &Edit::TimelineStandIn::deleteLayer);
    hooks.isControlKeyDown = &Platform::Ui::isControlKeyDown;
    hooks.redrawTimeGauge = [] {
        if (auto* timeline = find<Component::EditComponent>()) {
            timeline->paintRuler();
        }
    };
    hooks.setTimelineTempoGrid = [](bool enable) {
        if (auto* timeline = find<Component::EditComponent>()) {
            // The panel keeps the switch as an integer; isTimelineTempoGrid below turns it back
            // with != 0. The repaint follows the change, since setting the field draws nothing.
            timeline->tempoGrid = enable ? 1 : 0;
            timeline->paintAll();
        }
    };
    hooks.setTimelineWaveform = [](bool enable) {
        if (auto* timeline = find<Component::EditComponent>()) {
            timeline->displayWaveform = enable ? 1 : 0;
            timeline->paintAll();
        }
    };
    hooks.isTimelineTempoGrid = [] {
        const auto* timeline = find<Component::EditComponent>();
        return timeline != nullptr && timeline->tempoGrid != 0;
    };
    hooks.isTimelineWaveform = [] {
        const auto* timeline = find<Component::EditComponent>();
        return timeline != nullptr && timeline->displayWaveform != 0;
    };
    hooks.setTimelineZoom = [](std::int32_t zoom) {
        if (auto* timeline = find<Component::EditComponent>()) {
            // Passes the cursor's frame along with the zoom as the point the zoom refers to.
            timeline->setZoom(zoom, timeline->getScene().view.cursorFrame, false);
        }
    };
    hooks.stepLayerHeight = [](std::int32_t steps) {
        if (auto* timeline = find<Component::EditComponent>()) {
            timeline->stepLayerHeight(steps);
        }
    };
    hooks.getPreviewZoom = [] {
        const auto* preview = find<Component::PreviewEditComponent>();
        // The two zoom questions differ without a panel: this one answers 0, while
        // getPreviewFitZoom answers 100, a value that can be used as a zoom right away.
        return preview != nullptr ? preview->displayZoom : 0;
    };
    hooks.getPreviewFitZoom = [] {
        auto* preview = find<Component::PreviewEditComponent>();
        return preview != nullptr ? preview->getPreviewControl().getFitZoom() : 100;
    };
    hooks.setPreviewZoom = [](std::int32_t zoom) {
        if (auto* preview = find<Component::PreviewEditComponent>()) {
            // Zoom first, then the move step, then the paint: the new zoom changes the placement,
            // and painting before it was recomputed would draw the old one.
            preview->getPreviewControl().setZoom(zoom);
            preview->procMove();
            preview->procPaint();
        }
    };
    hooks.scenePlaybackPriority = [] {
        const auto* preview = find<Component::PreviewEditComponent>();
        // True also when the preview panel does not exist, so this is the behaviour by default;
        // the panel can switch it off.
        return preview == nullptr || preview->shortcutScenePlaybackPriority != 0;
    };
    hooks.relayoutPreviews = [] {
        // The two previews are independent, and either may be missing. Both go through move before
        // paint, as in setPreviewZoom.
        if (auto* preview = find<Component::PreviewEditComponent>()) {
            preview->procMove();
            preview->procPaint();
        }
        if (auto* scene = find<Component::ScenePreviewComponent>()) {
            scene->procMove();
            scene->procPaint();
        }
    };
}

// Called by Application::createRows right after the cursor object is made, before the timeline
// panel exists. The callback therefore looks the panel up on each call and answers false until
// then.
void fillMouseCursor(Window::MouseCursor& cursor)
{
    cursor.timelineContains = [](Platform::Ui::Window* window, std::int32_t x, std::int32_t y) {
        const auto* timeline = find<Component::EditComponent>();
        // The window is compared first, because x and y belong to the window they were reported
        // for: the same numbers in another window would hit the rectangle by chance. A panel that
        // is switched off or hidden does not count either.
        if (timeline == nullptr || timeline->window != window || timeline->visible == 0 || timeline->isHidden()) {
            return false;
        }
        return timeline->rectangle.contains(x, y);
    };
}

// Has to run before the first service is created, since start-up already uses the hooks, for
// example the Direct3D service's warning. Several functions fill the same table, three for the
// plug-ins and four for the project, but they set different fields, so the order of the calls does
// not matter. A field set in two of them would keep the later value.
void fillHooks()
{
    fillPluginSceneHooks(Plugin::pluginHooks());
    fillPluginWindowHooks(Plugin::pluginHooks());
    fillMediaCacheHooks(Cache::mediaCacheHooks());
    fillCoreHooks(System::coreHooks());
    fillMediaHooks(Media::mediaHooks());
    fillProjectHooks(Edit::projectHooks());
    fillProjectDialogHooks(Edit::projectHooks());
    fillProjectWindowHooks(Edit::projectHooks());
    fillProjectRenderHooks(Edit::projectHooks());
    fillRenderHooks(Render::renderHooks());
    fillEffectHooks(Effect::effectHooks());
    fillWindowHooks(Window::windowHooks());
    fillLayoutHooks(Window::layoutHooks());
    fillScriptHooks(Script::scriptHooks());
    fillPluginHooks(Plugin::pluginHooks());
    fillEditCommandHooks(Edit::editCommandHooks());
}

}  // namespace App
