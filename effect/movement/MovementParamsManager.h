#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "effect/movement/MovementParamsDefine.h"

namespace Effect {

// The named movement parameter sets: the built-in ones of "%AppInstall%/preset.params"
// (bare names) and the user's "%Default%/*.params" files, visited by file name in UTF-16
// code-unit order. Interface thread only.
class MovementParamsManager {
public:
    MovementParamsManager();
    ~MovementParamsManager();
    MovementParamsManager(const MovementParamsManager&) = delete;
    MovementParamsManager& operator=(const MovementParamsManager&) = delete;

    void reloadMovementParams();
    // A one-line file registers under its file name's stem, every line of a longer one
    // as "<name>@<stem>" (bare "<name>" when built in). A key met before is refused and
    // a bad number ends the file, each with an error box; a missing file gives nothing.
    void registerMovementParams(const std::wstring& path, bool builtIn);

    MovementParamsDefine* findMovementParams(const std::wstring& key);
    // By "order", ascending.
    std::vector<MovementParamsDefine*> getMovementParamsList();
    // The distinct non-empty labels in list order.
    std::vector<std::wstring> getMovementParamsLabelList();

    // (name, values text) of each "name=values" line in file order; raises the file error
    // for a file that exists but cannot be read.
    static std::vector<std::pair<std::string, std::string>> loadMovementParamsFile(const std::wstring& path);
    static std::vector<std::pair<std::string, std::string>> readMovementParamsText(const std::string& bytes);
    // The values text split at ',' and read as numbers; "" is the empty set. Raises for a bad number.
    static std::vector<double> parseMovementParams(const std::string& text);

private:
    std::unordered_map<std::wstring, MovementParamsDefine> params;
    // Not reset by reloads: sets without stored settings sort in the order they were met.
    std::int32_t registrationCount = 0;
};

}  // namespace Effect
