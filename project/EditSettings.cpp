/*
 * Binds each stored key of the edit section to a field of EditSettings, with its default. The
 * constructor first builds the parameter objects over those fields and then the section storage,
 * which joins them to the user setting store. The destructor lets the storage go first, while the
 * parameters and fields still exist. In between, other code reads and writes the plain fields
 * directly.
 */
#include "project/EditSettings.h"

#include <vector>

#include "core/SettingService.h"

namespace Edit {

namespace Config = System::Config;

// Owns the parameter objects that tie the fields to their keys. It is defined here so that the
// header needs only a forward declaration.
struct EditSettings::Parameters {
    explicit Parameters(EditSettings& s)
    {
        auto& section = s.section_;
        // Each row is a key, the address of its field and its default. A new setting needs a row
        // here as well as a field in the class, and the default stands in both places:
        // AutoBackupInterval has 5 here and 5 in the header.
        const std::pair<const char*, std::pair<std::int32_t*, std::int32_t>> ints[] = {
            {"EditResume", {&s.editResume, 0}},
            {"AutoBackup", {&s.autoBackup, 1}},
            {"AutoBackupInterval", {&s.autoBackupInterval, 5}},
            {"AutoBackupFileMax", {&s.autoBackupFileMax, 20}},
            {"HistoryFileMax", {&s.historyFileMax, 10}},
            {"CursorFrameMoveSnap", {&s.cursorFrameMoveSnap, 0}},
            {"LayerObjectMoveSnap", {&s.layerObjectMoveSnap, 1}},
            {"AnchorObjectMoveSnap", {&s.anchorObjectMoveSnap, 1}},
            {"SingleClickFocusLayerObject", {&s.singleClickFocusLayerObject, 1}},
            {"SingleClickFocusAnchorObject", {&s.singleClickFocusAnchorObject, 0}},
            {"ClickLayerObjectSelectGroup", {&s.clickLayerObjectSelectGroup, 1}},
            {"ClickAnchorObjectSelectGroup", {&s.clickAnchorObjectSelectGroup, 0}},
            {"DisplayObjectMovePoint", {&s.displayObjectMovePoint, 1}},
            {"DisplayObjectCenterAnchor", {&s.displayObjectCenterAnchor, 0}},
            {"PrioritizeFocusObjectAnchor", {&s.prioritizeFocusObjectAnchor, 0}},
            {"MouseHoverHideOtherAnchor", {&s.mouseHoverHideOtherAnchor, 0}},
            {"MoveStartEndWithRelatedObject", {&s.moveStartEndWithRelatedObject, 1}},
            {"AddSectionSplitByCursorFrame", {&s.addSectionSplitByCursorFrame, 0}},
            {"CorrectMediaLengthFixedStart", {&s.correctMediaLengthFixedStart, 0}},
            {"FixedMovieTimeRange", {&s.fixedMovieTimeRange, 0}},
            {"MoveFrameSelectRangeMode", {&s.moveFrameSelectRangeMode, 1}},
            {"MoveFrameFollowFocusObject", {&s.moveFrameFollowFocusObject, 1}},
            {"AltLeftClickToRightClick", {&s.altLeftClickToRightClick, 0}},
            {"AdjustSceneByDropFile", {&s.adjustSceneByDropFile, 0}},
            {"MediaMoveDelta", {&s.mediaMoveDelta, 1}},
            {"MediaZoomDelta", {&s.mediaZoomDelta, 1}},
            {"MediaRotateDelta", {&s.mediaRotateDelta, 1}},
            {"VisibleRotateAnchor", {&s.visibleRotateAnchor, 1}},
        };
        // Each parameter gets its own heap allocation, so its address stays the same while the
        // vector grows. reset() reaches the parameters through pointers held by the section.
        for (const auto& [key, value] : ints) {
            intParameters.push_back(std::make_unique<Config::Int>(section, key, *value.first, value.second));
        }
        const std::pair<const char*, std::pair<std::wstring*, const wchar_t*>> texts[] = {
            {"CustomMoveFrameA", {&s.customMoveFrameA, L"5f"}},
            {"CustomMoveFrameB", {&s.customMoveFrameB, L"1"}},
            {"CustomMoveFrameC", {&s.customMoveFrameC, L"30"}},
            {"CustomMoveFrameD", {&s.customMoveFrameD, L"60"}},
            {"OutputCompleteSoundFile", {&s.outputCompleteSoundFile, L""}},
        };
        for (const auto& [key, value] : texts) {
            textParameters.push_back(std::make_unique<Config::String>(section, key, *value.first, value.second));
        }
    }

    std::vector<std::unique_ptr<Config::Int>> intParameters;
    std::vector<std::unique_ptr<Config::String>> textParameters;
};

// The storage must come after the parameters, since it works on the section they were built with.
// The order really comes from the member declarations in the header, not from this list.
EditSettings::EditSettings()
    : parameters_(std::make_unique<Parameters>(*this)),
      storage_(std::make_unique<Config::SectionStorage>(section_, Setting::getUserSettingStore()))
{
}

EditSettings::~EditSettings()
{
    // Written back while the parameters still point at live values.
    storage_.reset();
}

void EditSettings::reset()
{
    // Goes through the section's list, so numbers and texts are handled alike. Nothing is written
    // to the store at this point; that is left to the storage when it is destroyed.
    for (auto* parameter : section_.parameters) {
        parameter->reset();
    }
}

}  // namespace Edit
