/*
 * Keeps what media readers have in common: their description, their settings section and the list
 * of extensions they answer to. initializeConfig ties the fields to the user's settings, and the
 * extension methods let a stored override replace the list taken from the file filter.
 */
#include "plugin/InputPlugin.h"

#include "core/Exception.h"
#include "core/FileName.h"
#include "core/SettingService.h"
#include "core/Text.h"
#include "plugin/InputFile.h"

namespace Plugin {

namespace {

std::wstring joined(const std::vector<std::wstring>& parts)
{
    std::wstring text;
    for (const auto& part : parts) {
        if (!text.empty()) {
            text += L',';
        }
        text += part;
    }
    return text;
}

}  // namespace

InputPlugin::InputPlugin(std::wstring name, std::wstring fileFilter, std::wstring information, std::uint32_t flags)
    : name(std::move(name)), fileFilter(std::move(fileFilter)), information(std::move(information)), flags(flags)
{
}

InputPlugin::~InputPlugin() = default;

void InputPlugin::showSetting(void*)
{
    throw System::makeException("Plugin::InputPlugin::showSetting", "not implement.");
}

void InputPlugin::fileDrop(const std::wstring&, std::int32_t, std::int32_t)
{
    throw System::makeException("Plugin::InputPlugin::fileDrop", "not implement.");
}

void InputPlugin::initializeConfig(std::int32_t index)
{
    // A reader registered twice saves its section once, under the name it has now.
    storage_.reset();
    // The default must be in place before the storage below loads the section.
    priorityParameter_.defaultValue = index;
    sectionName = "Input." + System::wideToUtf8(name);
    // Points into sectionName, so it has to be set again whenever that string changes.
    section.name = sectionName.c_str();
    storage_ = std::make_unique<System::Config::SectionStorage>(section, Setting::getUserSettingStore());
}

std::vector<std::wstring> InputPlugin::getExtensionList() const
{
    // An override replaces the filter's list entirely. Empty parts are dropped, so "bmp,,tga"
    // gives two extensions and "," gives none.
    if (ext.empty()) {
        return System::FileName::getFilterExtensions(fileFilter.c_str());
    }
    std::vector<std::wstring> list;
    for (auto& part : System::splitW(ext, L',')) {
        if (!part.empty()) {
            list.push_back(std::move(part));
        }
    }
    return list;
}

void InputPlugin::setExtensionList(const std::wstring& text)
{
    // The comparison minds the order: if the filter yields bmp and tga, "bmp,tga" clears the
    // override while "tga,bmp" is stored as one.
    if (text.empty() || text == joined(System::FileName::getFilterExtensions(fileFilter.c_str()))) {
        ext.clear();
    } else {
        ext = text;
    }
}

}  // namespace Plugin
