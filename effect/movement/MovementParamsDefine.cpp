/*
 * Holds one named set of movement values as a menu entry and writes such a set as a one-line text
 * file. Saving formats the values first and then opens, writes and finishes the file.
 */
#include "effect/movement/MovementParamsDefine.h"

#include <utility>

#include "core/File.h"
#include "core/FileName.h"
#include "core/FormatDouble.h"
#include "core/Log.h"
#include "core/Text.h"

namespace Effect {

MovementParamsDefine::MovementParamsDefine(const std::wstring& key, std::int32_t order, std::vector<double> values,
                                           bool builtIn)
    : MenuDefineBase("Params", key, order, std::wstring(), true),
      values(std::move(values)),
      displayName(key),
      isBuiltIn(builtIn ? 1 : 0)
{
}

MovementParamsDefine::~MovementParamsDefine() = default;

std::wstring MovementParamsDefine::getName() const
{
    return displayName;
}

// Commas go only between values, so 0.25 and 1 give "params=0.25,1"; an empty set leaves nothing
// after the equals sign.
std::string MovementParamsDefine::formatMovementParams(const std::vector<double>& values)
{
    std::string line = "params=";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) {
            line += ',';
        }
        line += System::wideToUtf8(System::formatDouble(values[i]));
    }
    return line + "\r\n";
}

void MovementParamsDefine::saveMovementParamsFile(const std::wstring& path, const std::vector<double>& values)
{
    System::Log::infoW("Effect::MovementParamsDefine::saveMovementParamsFile", L"save movement params file : %s",
                       path.c_str());
    const std::string line = formatMovementParams(values);
    System::File file;
    file.open(System::FileName::expandedPath(path), System::File::WRITE_ATOMIC);
    file.write(line.data(), static_cast<std::uint32_t>(line.size()));
    // Reached only when the write did not raise, so a failed write never gets finished.
    file.finish();
}

}  // namespace Effect
