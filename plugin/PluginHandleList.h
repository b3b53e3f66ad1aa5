#pragma once

#include <string>

namespace Plugin {

// Per-plug-in log handles; empty until plug-ins load.
class LogHandleList {
public:
    LogHandleList();
    ~LogHandleList();
};

// Per-plug-in configuration handles and the data path every one hands to its plug-in.
class ConfigHandleList {
public:
    ConfigHandleList();
    ~ConfigHandleList();

    std::wstring dataPath;
};

}  // namespace Plugin
