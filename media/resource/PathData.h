#pragma once

#include <memory>
#include <vector>

namespace Resource {

// One drawing step of an outline. Stand-in: the figure outlines are built later.
class PathCommand {
public:
    virtual ~PathCommand();
};

// A resolution-independent outline in a box of its own coordinates.
// Stand-in: empty, bounds (0, 0, 1, 1), until the figure outlines are built.
class PathData {
public:
    float boundsLeft = 0.0f;
    float boundsTop = 0.0f;
    float boundsWidth = 1.0f;
    float boundsHeight = 1.0f;
    float lineFactor = 0.0f;
    std::vector<std::unique_ptr<PathCommand>> commands;
};

}  // namespace Resource
