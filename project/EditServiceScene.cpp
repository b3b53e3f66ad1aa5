#include "project/EditService.h"

#include "project/ProjectHooks.h"
#include "project/Scene.h"

// Not yet built: the scene commands.
namespace Edit {

std::vector<std::shared_ptr<Scene>> filterSceneList(const std::vector<std::shared_ptr<Scene>>&,
                                                    const std::function<bool(const Scene&)>&)
{
    return {};
}

void EditService::updateScene(std::int32_t) {}
void EditService::renameScene(std::int32_t) {}
void EditService::settingScene(std::int32_t, const std::wstring&, std::int32_t, std::int32_t, std::int32_t,
                               std::int32_t, const std::array<float, 4>&, std::int32_t, const std::wstring&,
                               std::int32_t, std::int32_t, bool)
{
}
void EditService::openSceneSetting(std::int32_t) {}
bool EditService::createSceneLikeCurrent(std::int32_t) { return false; }
bool EditService::createScene(const std::wstring&, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                              std::int32_t, const std::array<float, 4>&, std::int32_t)
{
    return false;
}
void EditService::duplicateScene(std::int32_t) {}
void EditService::deleteScene(std::int32_t) {}
void EditService::copyScene(std::int32_t) {}
void EditService::pasteScene(std::int32_t) {}
void EditService::selectObjectScene(const std::shared_ptr<Object>&) {}
void EditService::selectEffectScene(const Effect::EffectBase&) {}
void EditService::selectNextScene() {}
void EditService::selectPreviousScene() {}
bool EditService::loadScene(const std::wstring&, std::int32_t) { return false; }
bool EditService::saveScene(std::int32_t) { return false; }
void EditService::appendSceneMenu(const Scene&, MenuSink&, std::int32_t) {}
void EditService::showInfoToolTip(const Scene&) const {}
std::wstring EditService::makeInfoText(const Scene&) { return {}; }

}  // namespace Edit
