#include "plugin/ModuleService.h"

namespace Plugin {

ModuleService::ModuleService() = default;
ModuleService::~ModuleService() = default;

void ModuleService::loadTrustFile() {}
void ModuleService::saveTrustFile() {}

bool ModuleService::checkTrust(const std::wstring&, const std::wstring&, int, bool)
{
    return true;
}

std::wstring ModuleService::getTypeLabel(int type)
{
    static const wchar_t* const labels[] = {L"フィルタ効果",   L"オブジェクト",     L"カメラ効果",
                                            L"トラックバー",   L"スクリプトモジュール", L"入力プラグイン",
                                            L"出力プラグイン", L"フィルタプラグイン", L"汎用プラグイン"};
    if (type < 1 || type > 9) {
        return std::wstring();
    }
    return labels[type - 1];
}

}  // namespace Plugin
