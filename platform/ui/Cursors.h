#pragma once

#include <cstdint>

class QCursor;

namespace Platform::Ui {

// Pointer shapes, by their index in the interface's shape table.
enum class CursorShape : std::int32_t {
    Hidden = -1,
    Arrow = 0,
    SizeWE,
    SizeNS,
    SizeAll,
    Hand,
    IBeam,
    No,
    Wait,
    AppStarting,
    SplitWE,
    SplitNS,
    PickColor,
    MoveCenter,
    MoveAll,
    ScaleCorners,
    ReaderVertical,
    ReaderHorizontal,
    ReaderWest,
    ReaderEast,
    // The program's cursor resources 164 (turning a handle) and 166 (resizing by a frame edge).
    Rotate,
    Resize,
};

// The shape as a toolkit cursor; the program's own shapes are 32 × 32
// bitmaps made on first use, with the hot spot at (16, 9).
const QCursor& cursorOf(CursorShape shape);

// The shape of a cursor resource number of the program (164 turning, 166 resizing) or of the
// system's "not allowed" cursor (32648); the arrow for any other.
CursorShape cursorOfResource(std::int32_t resource);

// The class cursor: every window of the program shows it.
void setClassCursor(CursorShape shape);
CursorShape classCursor();

}  // namespace Platform::Ui
