/*
 * Maps layout names to files in the %Default% folder and moves panel settings to and from them.
 * write gives each panel a section holding its parameters as text, while read only loads the file
 * into a document and leaves applying it to the caller. It also holds the one LayoutHooks object
 * that callers share.
 */
#include "window/LayoutFile.h"

#include "core/Config.h"
#include "core/File.h"
#include "core/FileName.h"
#include "core/IniFile.h"
#include "window/LayoutHooks.h"
#include "window/WindowClient.h"

namespace Window {

LayoutHooks& layoutHooks()
{
    // Built on the first call; later calls return the same object.
    static LayoutHooks hooks;
    return hooks;
}

std::wstring LayoutFile::pathOf(const std::wstring& name)
{
    return System::FileName::expandedPath(L"%Default%/" + name + L"." + kExtension);
}

std::vector<std::wstring> LayoutFile::list()
{
    std::vector<std::wstring> names;
    const std::wstring folder = System::FileName::expandedPath(L"%Default%");
    const auto files = System::File::findFiles(folder + L"/*." + kExtension, folder);
    for (const System::File::Entry* file : System::File::sortByName(files)) {
        std::wstring name = file->path;
        // Reverses pathOf: the folder and the last extension go, so a file named My.view.x is
        // listed as My.view.
        if (const auto slash = name.find_last_of(L"/\\"); slash != std::wstring::npos) {
            name.erase(0, slash + 1);
        }
        if (const auto dot = name.find_last_of(L'.'); dot != std::wstring::npos) {
            name.erase(dot);
        }
        names.push_back(name);
    }
    return names;
}

void LayoutFile::write(const std::wstring& path, const std::vector<WindowClient*>& clients)
{
    System::IniFile::Save save(path);
    for (WindowClient* client : clients) {
        System::Config::Section& section = client->getSection();
        save.writeSection(section.name);
        for (System::Config::Parameter* parameter : section.parameters) {
            std::string text;
            parameter->save(text);
            save.writeValue(parameter->key, text);
        }
    }
    save.finish();
}

bool LayoutFile::read(const std::wstring& path, System::IniFile& document)
{
    return document.loadFile(path) == System::IniFile::LoadResult::Read;
}

}  // namespace Window
