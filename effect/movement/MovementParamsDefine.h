#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/MenuDefineBase.h"

namespace Effect {

// One named movement parameter set (a time-control curve) as a menu entry ("Params.<key>").
class MovementParamsDefine final : public Menu::MenuDefineBase {
public:
    MovementParamsDefine(const std::wstring& key, std::int32_t order, std::vector<double> values, bool builtIn);
    ~MovementParamsDefine() override;

    std::wstring getName() const override;

    // Writes "params=<values>" and CR LF; the old file stays whole when writing fails,
    // and the file error is raised to the caller.
    static void saveMovementParamsFile(const std::wstring& path, const std::vector<double>& values);
    // The one line of a saved set: each value "%f" without trailing zeros.
    static std::string formatMovementParams(const std::vector<double>& values);

    std::vector<double> values;
    std::wstring displayName;
    std::uint8_t isBuiltIn = 0;
};

}  // namespace Effect
