#pragma once

#include <cstdint>

namespace Edit {

// Stand-in for the timeline's selections and layer operations that the edit
// menu calls, working on the model alone; the program fills the edit-command
// hooks with these until the timeline panel provides its own.
namespace TimelineStandIn {

// Each adds objects of the current scene to the selection.
void selectAllObjects();
// Objects of unlocked layers that start at or after the cursor frame.
void selectObjectsAfterCursor();
// Objects of unlocked layers that end at or before the cursor frame.
void selectObjectsBeforeCursor();
// Objects whose frame range holds the cursor frame.
void selectObjectsAtCursor();

// Undoable: the name through a one-field dialog.
void renameLayer(std::int32_t layer);
// An empty layer at the index; that layer and those below move down.
void insertLayer(std::int32_t layer);
// The layer with its objects; those below move up.
void deleteLayer(std::int32_t layer);

}  // namespace TimelineStandIn

}  // namespace Edit
