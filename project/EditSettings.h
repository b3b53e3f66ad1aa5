/*
 * Declares the edit options as public fields that can be used without accessors, plus the private
 * objects that connect them to the store. The fields are declared ahead of the private members, so
 * they already hold their defaults when the parameters take their addresses.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/Config.h"

namespace Edit {

// The "Edit" section of the user settings store: loaded when constructed,
// written back when destroyed. Switches are 0 (off) or 1 (on). The new-scene
// defaults of the same section belong to the settings service.
class EditSettings {
public:
    EditSettings();
    // Defined in the source file because Parameters is incomplete here, and unique_ptr needs the
    // full type to delete it.
    ~EditSettings();
    // The parameters refer to the fields of this very object, so a copy could not share them.
    EditSettings(const EditSettings&) = delete;
    EditSettings& operator=(const EditSettings&) = delete;

    // Back to every default (tests).
    void reset();

    // These initialisers repeat the defaults in the Parameters table; change both together.
    std::int32_t editResume = 0;
    std::int32_t autoBackup = 1;
    std::int32_t autoBackupInterval = 5;
    std::int32_t autoBackupFileMax = 20;
    std::int32_t historyFileMax = 10;
    std::int32_t cursorFrameMoveSnap = 0;
    std::int32_t layerObjectMoveSnap = 1;
    std::int32_t anchorObjectMoveSnap = 1;
    std::int32_t singleClickFocusLayerObject = 1;
    std::int32_t singleClickFocusAnchorObject = 0;
    std::int32_t clickLayerObjectSelectGroup = 1;
    std::int32_t clickAnchorObjectSelectGroup = 0;
    std::int32_t displayObjectMovePoint = 1;
    std::int32_t displayObjectCenterAnchor = 0;
    std::int32_t prioritizeFocusObjectAnchor = 0;
    std::int32_t mouseHoverHideOtherAnchor = 0;
    std::int32_t moveStartEndWithRelatedObject = 1;
    std::int32_t addSectionSplitByCursorFrame = 0;
    std::int32_t correctMediaLengthFixedStart = 0;
    std::int32_t fixedMovieTimeRange = 0;
    std::int32_t moveFrameSelectRangeMode = 1;
    std::int32_t moveFrameFollowFocusObject = 1;
    std::wstring customMoveFrameA = L"5f";
    std::wstring customMoveFrameB = L"1";
    std::wstring customMoveFrameC = L"30";
    std::wstring customMoveFrameD = L"60";
    std::wstring outputCompleteSoundFile;
    std::int32_t altLeftClickToRightClick = 0;
    std::int32_t adjustSceneByDropFile = 0;
    std::int32_t mediaMoveDelta = 1;
    std::int32_t mediaZoomDelta = 1;
    std::int32_t mediaRotateDelta = 1;
    std::int32_t visibleRotateAnchor = 1;

private:
    struct Parameters;
    // Declaration order matters: parameters_ is built from section_, and storage_ needs both, so
    // it comes last.
    System::Config::Section section_{"Edit"};
    std::unique_ptr<Parameters> parameters_;
    std::unique_ptr<System::Config::SectionStorage> storage_;
};

}  // namespace Edit
