/*
 * Switches the lock and visibility of layers, and moves the cursor to section points of the focus
 * object or to a time entered in a dialog. The layer commands open a section, set its flags
 * through openLayerEdit, and push each layer's old state for undo before changing it. The cursor
 * commands open no section here: they work out a target frame and pass it to setCursorFrame, or
 * return early when there is nowhere to go.
 */
#include "command/EditCommand.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "command/EditCommandSupport.h"
#include "dialog/FrameLengthDialog.h"
#include "project/EditService.h"
#include "project/Layer.h"
#include "project/LayerObjectManager.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UpdateSection.h"
#include "project/undo/UndoService.h"

namespace Edit {

namespace {

using CommandSupport::editService;
using CommandSupport::undoService;

// Called right after the section is opened and before the first pushLayerUpdate, so that all
// layers changed by one command fall into one undo group.
void openLayerEdit(UpdateSection& section)
{
    section.objectChanged = true;
    section.layersChanged = true;
    section.timePanelChanged = true;
    section.beginUndoGroup();
}

// The cursor layer may lie below the last entry; the switches then act on the
// last one. Null for a scene without entries.
Layer* currentLayer(UpdateSection& section)
{
    auto& layers = section.scene->layers;
    if (layers.entries.empty()) {
        return nullptr;
    }
    const std::int32_t last = std::int32_t(layers.entries.size()) - 1;
    // With three entries, a cursor layer of 7 gives entry 2 and a negative one gives entry 0.
    auto& layer = layers.entries[std::size_t(std::clamp(section.scene->view.cursorLayer, 0, last))]->layer;
    // The state is pushed before the pointer is handed out, so callers must change the layer only
    // through the returned pointer and after this call.
    if (auto* undo = undoService()) {
        undo->pushLayerUpdate(layer);
    }
    return layer.get();
}

}  // namespace

void EditCommand::toggleLayerLock()
{
    UpdateSection section = editService("Edit::EditCommand::toggleLayerLock").beginUpdateSection();
    openLayerEdit(section);
    if (auto* layer = currentLayer(section)) {
        layer->lock = !layer->lock;
    }
}

void EditCommand::toggleLayerVisible()
{
    UpdateSection section = editService("Edit::EditCommand::toggleLayerVisible").beginUpdateSection();
    openLayerEdit(section);
    if (auto* layer = currentLayer(section)) {
        layer->hide = !layer->hide;
    }
}

// If any other layer is hidden, all layers are shown; otherwise all but the cursor layer are
// hidden. With the cursor on layer 1 of three and layer 2 hidden, the first call shows all three
// and the second hides 0 and 2.
void EditCommand::toggleOtherLayersVisible()
{
    UpdateSection section = editService("Edit::EditCommand::toggleOtherLayersVisible").beginUpdateSection();
    openLayerEdit(section);
    const auto& entries = section.scene->layers.entries;
    // Unclamped: a cursor below the last entry makes every entry another layer.
    const std::int32_t cursor = section.scene->view.cursorLayer;
    bool othersHidden = false;
    // The decision needs a full pass of its own: the loop below overwrites the hide flags it is
    // based on.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        othersHidden = othersHidden || (std::int32_t(i) != cursor && entries[i]->layer->hide);
    }
    auto* undo = undoService();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (undo != nullptr) {
            undo->pushLayerUpdate(entries[i]->layer);
        }
        // For the cursor layer this is false in both cases, so a hidden cursor layer becomes
        // visible too.
        entries[i]->layer->hide = !othersHidden && std::int32_t(i) != cursor;
    }
}

void EditCommand::moveToNextSectionPoint()
{
    auto& edit = editService("Edit::EditCommand::moveToNextSectionPoint");
    const auto& view = edit.getCurrentScene()->view;
    const auto focus = view.focusObject;
    if (!focus) {
        return;
    }
    const auto& frame = focus->frame;
    const std::int32_t c = view.cursorFrame;
    std::int32_t target = frame.start;
    // A cursor before the object goes to the object's start, which is the initial target. Inside
    // it, the section index picks the next offset: for start 100, offsets 20 and 50 and end 199,
    // frame 110 lies in section 0 and goes to 120, while 160 lies in section 2 and goes to 199.
    if (c >= frame.start) {
        const std::int32_t k = frame.getSectionIndex(c);
        if (k < std::int32_t(frame.sectionOffsets.size())) {
            target = frame.start + frame.sectionOffsets[std::size_t(k)];
        } else if (c == frame.end) {
            return;
        } else {
            target = frame.end;
        }
    }
    edit.setCursorFrame(target);
}

// Goes back to the start of the current section, or one point further if the cursor is already on
// it. With start 100 and offsets 20 and 50, frame 130 goes to 120 and frame 120 goes to 100. A
// cursor behind the object goes to its last frame.
void EditCommand::moveToPreviousSectionPoint()
{
    auto& edit = editService("Edit::EditCommand::moveToPreviousSectionPoint");
    const auto& view = edit.getCurrentScene()->view;
    const auto focus = view.focusObject;
    if (!focus) {
        return;
    }
    const auto& frame = focus->frame;
    const std::int32_t c = view.cursorFrame;
    // Point k of the object: its start for 0, else the (k − 1)-th offset.
    const auto point = [&frame](std::int32_t k) {
        return k == 0 ? frame.start : frame.start + frame.sectionOffsets[std::size_t(k - 1)];
    };
    std::int32_t target = 0;
    if (c > frame.end) {
        target = frame.end;
    } else {
        const std::int32_t k = c < frame.start ? 0 : frame.getSectionIndex(c);
        const std::int32_t p = point(k);
        if (p < c) {
            target = p;
        } else {
            // Reached when the cursor is on a point or before the object. Before the object the
            // target is its start, so the cursor moves forward; on the start itself there is
            // nothing to do.
            target = k == 0 ? frame.start : point(k - 1);
            if (target == c) {
                return;
            }
        }
    }
    edit.setCursorFrame(target);
}

void EditCommand::moveCursorToTime()
{
    EditService& edit = editService("Edit::EditCommand::moveCursorToTime");
    // The shared pointer keeps the scene alive while the dialog is open.
    const std::shared_ptr<Scene> scene = edit.getCurrentScene();
    if (!scene) {
        return;
    }
    // Goes in as the present cursor frame and comes back as the chosen one; it is used only if
    // show returns true.
    std::int32_t frames = scene->view.cursorFrame;
    Dialog::FrameLengthDialog dialog;
    dialog.title = L"指定時間に移動";
    if (dialog.show(scene->videoRate, scene->videoScale, frames)) {
        edit.setCursorFrame(frames);
    }
}

}  // namespace Edit
