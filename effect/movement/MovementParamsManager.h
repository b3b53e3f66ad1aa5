#pragma once

namespace Effect {

// Least form of the named movement parameter sets: none are loaded yet.
class MovementParamsManager {
public:
    void loadMovementParams();
};

}  // namespace Effect
