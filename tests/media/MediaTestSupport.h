#pragma once

#include <memory>
#include <string>

#include "core/SettingService.h"
#include "core/Singleton.h"

namespace MediaTest {

// A settings service over an installation folder of the test's own: the shipped
// settings files, with system.conf replaced by `systemConf` when it is given.
class Settings {
public:
    explicit Settings(const std::string& systemConf = std::string());
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

private:
    std::unique_ptr<System::Singleton<Setting::SettingService>> holder_;
};

// The shipped system.conf.
std::string shippedSystemConf();

}  // namespace MediaTest
