// The movement parameter set reader. Properties: every line read is one name and
// one values text without a line end; a values text that reads as numbers, saved
// as a set and read again, gives one "params" line whose numbers print the same.

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "core/FormatDouble.h"
#include "core/Text.h"
#include "effect/movement/MovementParamsDefine.h"
#include "effect/movement/MovementParamsManager.h"

namespace {

std::string printed(const std::vector<double>& values)
{
    std::string text;
    for (double value : values) {
        text += System::wideToUtf8(System::formatDouble(value)) + ",";
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        Fuzz::listenToLog();
        return true;
    }();
    (void)ready;
    const auto input = Fuzz::workFolder() / "input.params";
    Fuzz::writeFile(input, data, size);
    const auto lines = Effect::MovementParamsManager::loadMovementParamsFile(System::utf8ToWide(input.string()));
    const auto output = Fuzz::workFolder() / "again.params";
    for (const auto& [name, text] : lines) {
        if (name.find_first_of("=\n") != std::string::npos || text.find_first_of("=\n") != std::string::npos) {
            Fuzz::fail("a line splits into one name and one values text", name, text);
        }
        std::vector<double> values;
        try {
            values = Effect::MovementParamsManager::parseMovementParams(text);
        } catch (const std::exception& e) {
            Fuzz::refused(e);
            continue;
        }
        // Values print with six decimals: once printed, a set keeps its text.
        std::vector<double> rounded;
        for (const std::string& part : System::split(printed(values), ',')) {
            if (!part.empty()) {
                rounded.push_back(Effect::MovementParamsManager::parseMovementParams(part).at(0));
            }
        }
        Effect::MovementParamsDefine::saveMovementParamsFile(System::utf8ToWide(output.string()), rounded);
        const auto again = Effect::MovementParamsManager::loadMovementParamsFile(System::utf8ToWide(output.string()));
        if (again.size() != 1 || again[0].first != "params") {
            Fuzz::fail("a saved set is one params line");
        }
        Fuzz::expectSame("a saved set reads back the same", printed(rounded),
                         printed(Effect::MovementParamsManager::parseMovementParams(again[0].second)));
    }
    return 0;
}
