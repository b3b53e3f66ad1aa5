#pragma once

#include <string>

namespace Translate {

// Stand-in: no language file is read yet; texts are shown as written. Start-up creates and releases it in its place.
class TranslateService {
public:
    TranslateService();
    ~TranslateService();
    TranslateService(const TranslateService&) = delete;
    TranslateService& operator=(const TranslateService&) = delete;

    // The "Message" translation of the text, or the text itself.
    static std::wstring translateMessage(const std::wstring& text);
};

}  // namespace Translate
