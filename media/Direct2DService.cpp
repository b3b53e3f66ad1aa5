#include "media/Direct2DService.h"

#include "core/SettingService.h"
#include "platform/text/FontCollection.h"

namespace Media {

Direct2DService::Direct2DService()
{
    const auto collection = Platform::Text::getSystemFontCollection();
    // Interface text in a default family that is not installed falls back as the registry does.
    const std::wstring& defaultFamily = Setting::Metric::defaultFamily;
    if (!defaultFamily.empty() && collection->findFamilyName(defaultFamily) < 0) {
        Platform::Text::insertFamilySubstitution(defaultFamily, L"Noto Sans CJK JP");
    }
    fontManager.registerFont(collection, Platform::Text::getUserDefaultLocaleName());
}

Direct2DService::~Direct2DService() = default;

}  // namespace Media
