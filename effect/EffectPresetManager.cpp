#include "effect/EffectPresetManager.h"

#include "core/File.h"
#include "core/FileName.h"

#include <algorithm>
#include "platform/os/PosixFile.h"

#include <filesystem>

namespace Effect {

namespace {

// Bare file names matching the pattern in "%Preset%", in UTF-16 code-unit order.
std::vector<std::wstring> listPresetFiles(const std::wstring& pattern)
{
    const std::vector<System::File::Entry> entries = System::File::findFiles(
        System::FileName::expandedPath(L"%Preset%/" + pattern));
    std::vector<std::wstring> names;
    for (const System::File::Entry* entry : System::File::sortByName(entries)) {
        names.push_back(entry->path);
    }
    return names;
}

// The dot-separated parts of a name when it has exactly `count` of them, none empty.
bool splitParts(const std::wstring& name, std::size_t count, std::vector<std::wstring>& parts)
{
    parts.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = name.find(L'.', start);
        parts.push_back(name.substr(start, dot == std::wstring::npos ? std::wstring::npos : dot - start));
        if (parts.back().empty() || parts.size() > count) {
            return false;
        }
        if (dot == std::wstring::npos) {
            break;
        }
        start = dot + 1;
    }
    return parts.size() == count;
}

bool exists(const std::wstring& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(Platform::Os::toFileSystemPath(path), error);
}

}  // namespace

std::vector<EffectPresetManager::PresetEntry> EffectPresetManager::getPresetList(const std::wstring& effect)
{
    std::vector<PresetEntry> list;
    std::vector<std::wstring> parts;
    for (const std::wstring& file : listPresetFiles(effect + L".*.preset")) {
        PresetEntry entry;
        if (splitParts(file, 4, parts)) {
            entry.label = parts[1];
            entry.name = parts[2];
        } else if (splitParts(file, 3, parts)) {
            entry.name = parts[1];
        } else {
            continue;
        }
        entry.path = System::FileName::expandedPath(L"%Preset%/" + file);
        list.push_back(std::move(entry));
    }
    return list;
}

std::vector<std::wstring> EffectPresetManager::getPresetLabelList(const std::wstring& effect)
{
    std::vector<std::wstring> labels;
    std::vector<std::wstring> parts;
    for (const std::wstring& file : listPresetFiles(effect + L".*.*.preset")) {
        if (splitParts(file, 4, parts) && std::find(labels.begin(), labels.end(), parts[1]) == labels.end()) {
            labels.push_back(parts[1]);
        }
    }
    return labels;
}

std::wstring EffectPresetManager::findPresetLabel(const std::wstring& effect, const std::wstring& name)
{
    std::vector<std::wstring> parts;
    for (const std::wstring& file : listPresetFiles(effect + L".*." + name + L".preset")) {
        if (splitParts(file, 4, parts)) {
            return parts[1];
        }
    }
    return {};
}

std::wstring EffectPresetManager::getPresetPath(const std::wstring& effect, const std::wstring& name,
                                                const std::wstring& label)
{
    return System::FileName::expandedPath(L"%Preset%/" + effect + (label.empty() ? L"" : L"." + label) + L"." + name
                                          + L".preset");
}

std::wstring EffectPresetManager::findPresetFile(const std::wstring& effect, const std::wstring& reference)
{
    if (reference.find_first_of(std::wstring(L"/\\\0", 3)) != std::wstring::npos) {
        return {};
    }
    const std::size_t dot = reference.find(L'.');
    const std::wstring label = dot == std::wstring::npos ? std::wstring() : reference.substr(0, dot);
    const std::wstring name = dot == std::wstring::npos ? reference : reference.substr(dot + 1);
    std::wstring path = getPresetPath(effect, name, label);
    if (exists(path)) {
        return path;
    }
    if (!label.empty()) {
        return {};
    }
    // Wildcards in the name would widen the search beyond presets of that name.
    if (name.find_first_of(L"*?") != std::wstring::npos) {
        return {};
    }
    const std::wstring found = findPresetLabel(effect, name);
    if (found.empty()) {
        return {};
    }
    path = getPresetPath(effect, name, found);
    return exists(path) ? path : std::wstring();
}

}  // namespace Effect
