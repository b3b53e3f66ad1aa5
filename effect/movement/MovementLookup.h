#pragma once

#include <memory>
#include <string>

namespace Effect {

class MovementBase;

// Movement modes by name, standing in for the effect service's registry until
// it exists. It always holds "移動無し"; other modes are added by their registrar.
class MovementLookup {
public:
    static MovementBase* getNoMove();
    // Raises "not found movement." for a name that is not there.
    static MovementBase* find(const std::wstring& name);
    static void add(std::shared_ptr<MovementBase> movement);
    // The effect service's registered "移動無し" becomes the one every item compares with.
    static void setNoMove(std::shared_ptr<MovementBase> movement);
    // For tests: forget every mode but "移動無し".
    static void reset();
};

}  // namespace Effect
