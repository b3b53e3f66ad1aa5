/*
 * Holds the single hook table, created on the first call; a status text is logged even when no
 * footer hook is set.
 */
#include "project/ProjectHooks.h"

#include "core/Log.h"

namespace Edit {

ProjectHooks& projectHooks()
{
    static ProjectHooks hooks;
    return hooks;
}

void postStatusMessage(const std::wstring& text)
{
    System::Log::infoW("Edit::postStatusMessage", L"%s", text.c_str());
    if (const auto& post = projectHooks().postStatusMessage) {
        post(text);
    }
}

}  // namespace Edit
