/*
 * Loads movement value sets from the preset file and the user's folder and serves them by key or
 * as an ordered list. Each file passes through three steps: reading its bytes, splitting them into
 * name and text pairs, and parsing each text into numbers. Registration ties these together,
 * builds the key and reports what it rejects. A bad file does not stop the files after it.
 */
#include "effect/movement/MovementParamsManager.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "core/File.h"
#include "core/FileName.h"
#include "core/Log.h"
#include "core/StandardConversion.h"
#include "core/Text.h"
#include "effect/EffectHooks.h"
#include "platform/os/PosixFile.h"

namespace Effect {

namespace {

// Goes to the hook when one is set, otherwise to the log, so registration also works without a
// user interface.
void showRegisterError(const std::wstring& subject, const std::wstring& reason)
{
    const std::wstring text =
        System::formatString(L"Failed to register movement params. [%s]\n\n%s", subject.c_str(), reason.c_str());
    if (const auto& hook = effectHooks().showError) {
        hook(text);
    } else {
        System::Log::errorW("Dialog::showError", L"show error dialog.\n%s", text.c_str());
    }
}

}  // namespace

MovementParamsManager::MovementParamsManager() = default;

MovementParamsManager::~MovementParamsManager() = default;

// Clearing destroys the entries, so pointers from the find and list calls must not be kept across
// a reload. The preset comes first and therefore wins when a user file has the same key.
void MovementParamsManager::reloadMovementParams()
{
    params.clear();
    registerMovementParams(L"%AppInstall%/preset.params", true);
    const std::wstring folder = System::FileName::expandedPath(L"%Default%");
    const auto files = System::File::findFiles(folder + L"/*.params", folder);
    for (const System::File::Entry* file : System::File::sortByName(files)) {
        registerMovementParams(file->path, false);
    }
}

void MovementParamsManager::registerMovementParams(const std::wstring& path, bool builtIn)
{
    const std::wstring expanded = System::FileName::expandedPath(path);
    try {
        const std::wstring stem = System::FileName::getBaseName(expanded);
        const auto lines = loadMovementParamsFile(expanded);
        // A file with one pair takes its base name as key and ignores the pair's name. With
        // several pairs, a user file "my" holding "a" and "b" gives "a@my" and "b@my", while the
        // preset keeps plain "a" and "b".
        for (const auto& [name, text] : lines) {
            std::wstring key = stem;
            if (lines.size() > 1) {
                key = System::utf8ToWide(name);
                if (!builtIn) {
                    key += L"@" + stem;
                }
            }
            // The key names a section of the settings store, which would refuse to save whole.
            if (key.find_first_of(L"\r\n") != std::wstring::npos) {
                showRegisterError(key, L"Invalid params key.");
                continue;
            }
            std::vector<double> values = parseMovementParams(text);
            // The counter advances even for a duplicate, which leaves a gap in the order values;
            // sorting only compares them. The entry registered first is kept.
            const auto [entry, inserted] = params.try_emplace(key, key, registrationCount++, std::move(values), builtIn);
            if (!inserted) {
                showRegisterError(key, L"Duplicate params with the same key exist.");
                continue;
            }
            System::Log::infoW("Effect::MovementParamsManager::registerMovementParams",
                               L"register movement params [%s]", key.c_str());
        }
    } catch (const std::exception& e) {
        // The subject is the whole path, because the failure may come from reading the file and
        // not from one key.
        showRegisterError(expanded, System::toWideAnsi(e.what()));
    }
}

MovementParamsDefine* MovementParamsManager::findMovementParams(const std::wstring& key)
{
    const auto found = params.find(key);
    return found == params.end() ? nullptr : &found->second;
}

// Sorted by order, since the map's own sequence is not the order of registration. The pointers
// refer to the stored entries, not to copies.
std::vector<MovementParamsDefine*> MovementParamsManager::getMovementParamsList()
{
    std::vector<MovementParamsDefine*> list;
    list.reserve(params.size());
    for (auto& [key, define] : params) {
        list.push_back(&define);
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const MovementParamsDefine* a, const MovementParamsDefine* b) { return a->order < b->order; });
    return list;
}

// Each label appears once, at the place of its first entry in menu order; entries without a label
// add nothing.
std::vector<std::wstring> MovementParamsManager::getMovementParamsLabelList()
{
    std::vector<std::wstring> labels;
    for (const MovementParamsDefine* define : getMovementParamsList()) {
        if (!define->label.empty() && std::find(labels.begin(), labels.end(), define->label) == labels.end()) {
            labels.push_back(define->label);
        }
    }
    return labels;
}

std::vector<std::pair<std::string, std::string>> MovementParamsManager::loadMovementParamsFile(
    const std::wstring& path)
{
    std::error_code error;
    // Only a file known to be missing counts as empty. If the check itself fails, the open below
    // gets the chance to raise the real error.
    if (!std::filesystem::exists(Platform::Os::toFileSystemPath(path), error) && !error) {
        return {};
    }
    System::File file;
    file.open(path, System::File::READ);
    const std::uint64_t size = file.getSize();
    std::string bytes(static_cast<std::size_t>(size), '\0');
    // Cuts the buffer to what was really read, so no padding zeros reach the parser.
    bytes.resize(file.read(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    return readMovementParamsText(bytes);
}

std::vector<std::pair<std::string, std::string>> MovementParamsManager::readMovementParamsText(
    const std::string& bytes)
{
    std::vector<std::pair<std::string, std::string>> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) {
            end = bytes.size();
        }
        std::string line = bytes.substr(start, end - start);
        start = end + 1;
        // Removed before the blank test, so a line holding only CR counts as empty.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line[0] == ';') {
            continue;
        }
        std::vector<std::string> fields = System::split(line, '=');
        // Lines that do not split into exactly two fields are skipped without a message.
        if (fields.size() == 2) {
            lines.emplace_back(std::move(fields[0]), std::move(fields[1]));
        }
    }
    return lines;
}

std::vector<double> MovementParamsManager::parseMovementParams(const std::string& text)
{
    std::vector<double> values;
    // An empty text is a set without values, not an error.
    if (text.empty()) {
        return values;
    }
    for (const std::string& part : System::split(text, ',')) {
        // The editor writes plain decimals: "nan", "inf" and "0x10" are no values of a set.
        std::size_t end = 0;
        values.push_back(System::stodDecimal(part, &end));
        // Spaces and tabs may follow a number, anything else raises: "0.5 " passes and "0.5x" does
        // not.
        if (part.find_first_not_of(" \t", end) != std::string::npos) {
            throw std::invalid_argument("invalid stod argument");
        }
    }
    return values;
}

}  // namespace Effect
