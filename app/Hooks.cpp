#include "app/Hooks.h"

#include "core/CoreHooks.h"
#include "core/EventService.h"
#include "core/Singleton.h"
#include "dialog/ErrorBox.h"
#include "dialog/WarningBox.h"
#include "effect/EffectHooks.h"
#include "media/ImageBuffer.h"
#include "media/MediaHooks.h"
#include "panel/property/EffectItemControlMaker.h"
#include "panel/property/SettingComponent.h"
#include "panel/tool/EffectColorSettingComponent.h"
#include "panel/tool/EffectTextSettingComponent.h"
#include "panel/tool/EffectTimeSettingComponent.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WaitHandles.h"
#include "plugin/FilterPluginEffect.h"
#include "plugin/FilterPluginService.h"
#include "plugin/InputService.h"
#include "plugin/ModuleService.h"
#include "project/EditCommand.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/ProjectHooks.h"
#include "render/AudioCache.h"
#include "render/ImageCache.h"
#include "render/IniFileCache.h"
#include "render/ModelCache.h"
#include "render/RenderService.h"
#include "render/VramCache.h"
#include "render/WaveformCache.h"
#include "window/Clipboard.h"
#include "window/WindowService.h"

namespace App {

namespace {

template <class T>
T* find()
{
    return System::Singleton<T>::getInstance();
}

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
    switch (type) {
    case Event::EventCommandType::ShowException:
        if (const auto* text = payloadOf<std::string>(payload)) {
            Dialog::showErrorBox(*text, Dialog::kExceptionCaption);
        }
        break;
    case Event::EventCommandType::ShowError:
        if (const auto* text = payloadOf<std::wstring>(payload)) {
            Dialog::showError(L"%s", text->c_str());
        }
        break;
    case Event::EventCommandType::SetClipboardImage:
        // Sent by render callbacks that copy the previewed frame; the sender waits.
        if (const auto* image = payloadOf<const Media::ImageBuffer*>(payload); image && *image) {
            System::Clipboard::setImage(**image);
        }
        break;
    case Event::EventCommandType::UpdateLayout:
        if (auto* windows = find<Window::WindowService>()) {
            windows->updateLayout();
        }
        break;
    default:
        break;
    }
}

void fillCoreHooks(System::CoreHooks& hooks)
{
    hooks.stopBackupTimer = [] {
        if (auto* edit = find<Edit::EditService>()) {
            edit->stopBackupTimer();
        }
    };
    hooks.showException = [](const std::exception& e) { Dialog::showException(e); };
    hooks.recover = [] {
        if (auto* edit = find<Edit::EditService>()) {
            edit->applicationRecovery();
        }
    };
    hooks.showStartupError = [](const std::string& text) { Dialog::showErrorBox(text, Dialog::kExceptionCaption); };

    // The watches belong to the toolkit's loop, which the window service opens:
    // a timer cleared after the window service still leaves the loop.
    hooks.addLoopHandle = [](Sync::WaitHandle handle, std::function<void()> callback) {
        auto* windows = find<Window::WindowService>();
        if (!windows) {
            return false;
        }
        windows->addWaitHandle(handle, std::move(callback));
        return true;
    };
    hooks.removeLoopHandle = [](Sync::WaitHandle handle) { Platform::Ui::removeWaitHandle(handle.fd); };

    hooks.renewInterface = [] {
        if (auto* windows = find<Window::WindowService>()) {
            windows->updateLayout();
        }
    };
    hooks.showLanguageNotice = [](const std::wstring& text) {
        Platform::Ui::MessageBoxRequest request;
        request.text = text;
        request.caption = L"Quelmo Vantor2";
        request.icon = Platform::Ui::MessageBoxIcon::Information;
        auto* windows = find<Window::WindowService>();
        request.owner = windows ? windows->getMainWindow() : nullptr;
        Platform::Ui::showMessageBox(request);
    };

    hooks.makeImageCache = [] { return std::make_shared<Cache::ImageCache>(); };
    hooks.makeAudioCache = [] { return std::make_shared<Cache::AudioCache>(); };
    hooks.makeModelCache = [] { return std::make_shared<Cache::ModelCache>(); };
    hooks.makeWaveformCache = [] { return std::make_shared<Cache::WaveformCache>(); };
    hooks.makeVramCache = [](Cache::ImageCache& image) { return std::make_shared<Cache::VramCache>(image); };
    hooks.makeIniFileCache = [] { return std::make_shared<Cache::IniFileCache>(); };

    hooks.postCommand = &Window::WindowService::postCommand;
    hooks.sendCommand = &Window::WindowService::sendCommand;
    hooks.runCommand = &runCommand;
}

void fillMediaHooks(Media::MediaHooks& hooks)
{
    hooks.showWarningBox = &Dialog::showWarningBox;
}

void fillProjectHooks(Edit::ProjectHooks& hooks)
{
    hooks.postStatusMessage = [](const std::wstring& text) { Dialog::postStatusMessage(L"%s", text.c_str()); };
    hooks.stopPlayer = [](std::int32_t) {
        if (auto* render = find<Render::RenderService>()) {
            render->stopPlayer();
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

void fillEffectHooks(Effect::EffectHooks& hooks)
{
    hooks.showError = [](const std::wstring& text) { Dialog::showError(L"%s", text.c_str()); };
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
        return input ? input->getInputFile(path, stream) : std::nullopt;
    };
    hooks.moduleTypeLabel = &Plugin::ModuleService::getTypeLabel;

    hooks.createObject = [](const wchar_t* effectName, std::int32_t layer, std::int32_t frame,
                            std::function<void(Edit::Object&)> callback) {
        Edit::EditCommand::createObject(effectName, layer, frame, callback);
    };
    hooks.addEffect = [](Edit::Object& object, const wchar_t* effectName) { object.addEffect(effectName); };
    hooks.setEffect = &Edit::EditCommand::setEffect;
    hooks.loadObjectAlias = &Edit::EditCommand::loadObjectAlias;
    hooks.loadEffectAlias = &Edit::EditCommand::loadEffectAlias;

    hooks.makeItemControl = [](Effect::ItemControlKind kind, Component::EffectSetting& block,
                               Effect::EffectBase& effect,
                               Effect::EffectItem& item) -> std::shared_ptr<Component::EffectItemBaseControl> {
        // Rows exist only while the property panel does.
        if (!find<Component::SettingComponent>()) {
            return {};
        }
        return Component::EffectItemControlMaker::make(kind, block, effect, item);
    };
}

}  // namespace

void fillHooks()
{
    fillCoreHooks(System::coreHooks());
    fillMediaHooks(Media::mediaHooks());
    fillProjectHooks(Edit::projectHooks());
    fillEffectHooks(Effect::effectHooks());
}

}  // namespace App
