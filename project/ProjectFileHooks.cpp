/*
 * Keeps one hook table, built on first use, and logs each status text before looking for a hook to
 * pass it to.
 */
#include "project/ProjectFileHooks.h"

#include "core/Log.h"

namespace Edit {

ProjectFileHooks& projectFileHooks()
{
    static ProjectFileHooks hooks;
    return hooks;
}

void postStatusMessage(const std::wstring& text)
{
    System::Log::infoW("Edit::postStatusMessage", L"%s", text.c_str());
    if (projectFileHooks().postStatusMessage) {
        projectFileHooks().postStatusMessage(text);
    }
}

}  // namespace Edit
