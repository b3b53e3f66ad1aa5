#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Edit {
class Project;
class Scene;
}  // namespace Edit

namespace Effect {
class EffectItemMaskSelect;
}

namespace Component {

// A fixed text of a row, translated in the owning effect's section while a language is active.
std::wstring translateRowText(const wchar_t* text, const wchar_t* effectName);

// What the file and folder rows show: the name after the last separator, else
// the placeholder when there is one, else "未選択".
std::wstring fileDisplayText(const std::wstring& path, const std::wstring* placeholder, const wchar_t* effectName);
// A named buffer ("*…") shows "仮想バッファ", a file its name; without a path the
// chosen scene's name, else "未選択".
std::wstring mediaDisplayText(const std::wstring& path, std::int32_t sceneId, const Edit::Project& project,
                              const wchar_t* effectName);
// "未選択" for id 0; the scene's name, or its default name when that is empty.
std::wstring sceneDisplayText(std::int32_t sceneId, const Edit::Project& project, const wchar_t* effectName);
// The built-in mask's label, the scene's name, "仮想バッファ" or the file's name.
std::wstring maskSourceName(const Effect::EffectItemMaskSelect& item, const Edit::Project& project,
                            const wchar_t* effectName);

// The scenes a row may refer to: all but the root and the current scene, in list order.
std::vector<std::shared_ptr<Edit::Scene>> selectableScenes(const Edit::Project& project, std::int32_t currentSceneId);

// Kinds of source a media-file or mask item holds, for the source menus' check marks.
enum class MediaSource { None, ImageFile, VideoFile, Scene, Buffer };
// Which source the path and scene describe; a file is an image when its lower-case
// extension is one of the image extensions the input readers take.
MediaSource mediaSourceOf(const std::wstring& path, std::int32_t sceneId,
                          const std::vector<std::wstring>& imageExtensions);
MediaSource maskSourceOf(const Effect::EffectItemMaskSelect& item);

// The image extensions of the input service; empty without it.
std::vector<std::wstring> inputImageExtensions();

}  // namespace Component
