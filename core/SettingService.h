#pragma once

namespace Setting {

// Stand-in: the settings files and the user settings store are not read or written yet. Start-up creates and releases it in its place.
class SettingService {
public:
    SettingService();
    ~SettingService();
    SettingService(const SettingService&) = delete;
    SettingService& operator=(const SettingService&) = delete;
};

}  // namespace Setting
