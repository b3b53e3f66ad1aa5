#pragma once

namespace Translate {

// Stand-in: no language file is read yet; texts are shown as written. Start-up creates and releases it in its place.
class TranslateService {
public:
    TranslateService();
    ~TranslateService();
    TranslateService(const TranslateService&) = delete;
    TranslateService& operator=(const TranslateService&) = delete;
};

}  // namespace Translate
