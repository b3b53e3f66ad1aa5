/*
 * Turns a list of dragged paths into one plan, a kind plus its tooltip, by tests that stop at the
 * first match.
 */
#include "panel/preview/PreviewFileDrop.h"

#include <algorithm>

#include "core/FileName.h"
#include "panel/timeline/LayerFileDrop.h"
#include "plugin/ModuleService.h"

namespace Component {

namespace {

// For a bare file name find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is
// looked up.
bool previewDropInstallable(const std::wstring& path)
{
    return Plugin::ModuleService::getInstallFileType(path.substr(path.find_last_of(L"/\\") + 1)) !=
           Plugin::ModuleService::kNoInstallFile;
}

}  // namespace

PreviewFileDrop::Plan PreviewFileDrop::decide(const std::vector<std::wstring>& files)
{
    // Needed before the all_of test below, which is true for an empty list and would plan an
    // install.
    if (files.empty()) {
        return {};
    }
    if (files.size() == 1 && System::FileName::getExtension(files.front()) == L"vnl2") {
        return {Kind::Language, L"言語ファイルを設定"};
    }
    if (std::all_of(files.begin(), files.end(), previewDropInstallable)) {
        return {Kind::Install, L"プラグイン・スクリプトのインストール"};
    }
    if (System::FileName::getExtension(files.front()) == L"vnp2") {
        return {Kind::Project, L"プロジェクトを開く"};
    }
    std::wstring caption = LayerFileDrop::caption(files.front());
    if (caption.empty()) {
        return {};
    }
    return {Kind::Layers, std::move(caption)};
}

}  // namespace Component
