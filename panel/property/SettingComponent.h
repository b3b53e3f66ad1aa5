#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Config.h"
#include "core/EventService.h"
#include "window/WindowClient.h"
#include "window/WindowControl.h"

namespace Control {
class LayoutControl;
class ScrollBarControl;
}  // namespace Control
namespace Edit {
class EditService;
class Object;
struct ObjectFrameSection;
}  // namespace Edit
namespace Effect {
class EffectBase;
}
namespace Window {
class BaseMenu;
}

namespace Component {

class EffectSetting;
class SettingHeader;

// The property panel: the effects of one object of the current scene (normally the focused
// one) as blocks of rows under a header, scrolled vertically. It keeps the section whose
// values the rows show, the effect clipboard of the blocks and the slider settings every
// number row reads. It changes the project only through its blocks, rows and menu commands.
class SettingComponent : public Window::WindowClientRenderTarget, public Event::EventInstance {
public:
    // The section indices of an object at a frame.
    struct SectionIndices {
        std::int32_t sectionCount = 0;
        std::int32_t current = 0;
        std::int32_t nearest = 0;
    };
    // Where the block list stands and what the scroll bar shows.
    struct ScrollState {
        std::int32_t position = 0;
        std::int32_t largest = 0;
        std::int32_t rangeMinimum = 0;
        std::int32_t rangeMaximum = 0;
        std::int32_t visibleFirst = 0;
        std::int32_t visibleLast = 0;
    };
    // A row as the stacking sees it: its height and the end of its horizontal range.
    struct RowExtent {
        std::int32_t height = 0;
        float end = 1.0f;
    };

    SettingComponent();
    ~SettingComponent() override;
    SettingComponent(const SettingComponent&) = delete;
    SettingComponent& operator=(const SettingComponent&) = delete;

    // With mode the "SectionViewMode": past the middle of its section the frame is nearer the
    // section's end point, which then becomes the current index too unless sections are shown.
    static SectionIndices computeSectionIndices(const Edit::ObjectFrameSection& frame, std::int32_t cursorFrame,
                                                std::int32_t mode);
    // The list may scroll until two rows' worth of content stays at the top.
    static ScrollState computeScroll(std::int32_t wanted, std::int32_t panelHeight, std::int32_t headerHeight,
                                     std::int32_t contentHeight, std::int32_t rowMetric);
    // The y of each row from top, a row ending before 1 sharing its line with the next;
    // answers the bottom.
    static std::int32_t stackRows(std::int32_t top, const std::vector<RowExtent>& rows,
                                  std::vector<std::int32_t>& ys);

    void setTarget(const std::shared_ptr<Edit::Object>& object);
    void selectSectionByFrame(std::int32_t frame);
    void clearEffectSettings();
    void createEffectSettings();
    void layoutEffectSettings();
    void setScrollPosition(std::int32_t position);
    void scrollTo(std::int32_t position);
    void updateCursorFrame(std::int32_t frame);
    void notifySectionIndex();
    void foldAll();
    // After a change of the view mode, an option or the slider settings.
    void rebuildAfterOptionChange();

    // The calls of an edit's close.
    void forgetSectionState();
    void rebuildBlocks();
    bool showsObject() const;
    void refreshBlocks();

    void onMouseDrag(std::int32_t dx, std::int32_t dy) override;
    void onRButtonDown(std::int32_t x, std::int32_t y) override;
    void onMouseWheel(std::int32_t x, std::int32_t y, std::int32_t delta) override;
    void onContextMenu(std::int32_t x, std::int32_t y) override;
    void procPaint() override;
    void procMove() override;
    void createWindowMenu(Window::BaseMenu& menu) override;
    void setVisible(bool visible) override;
    void recreateClient(bool visible) override;

    // The "オプション" sub-menu, also the tail of the block and gauge menus.
    void appendOptionMenu(Window::BaseMenu& menu);
    void showSliderSettingDialog();
    // The object's media as the filter menus take it.
    static std::uint8_t getObjectMedia(const Edit::Object& object);
    // Paints the blocks, header and bar in one draw when the panel shows.
    void repaint();
    // Paints one control of the panel in a draw of its own.
    void repaintControl(Window::WindowControl& control);
    bool isShown() const;

    const std::shared_ptr<Edit::Object>& getTarget() const { return targetObject; }
    const std::vector<std::unique_ptr<EffectSetting>>& getBlocks() const { return blocks; }
    std::vector<std::unique_ptr<EffectSetting>>& blockList() { return blocks; }
    SettingHeader* getHeader() const { return header_.get(); }
    Control::ScrollBarControl* getScrollBar() const { return scrollBar_.get(); }
    Control::LayoutControl* getContentArea() const { return content_.get(); }
    Window::WindowControlList& getBlockControls() { return *blockControls_; }
    std::int32_t getRowMetric() const;
    std::int32_t getScrollBarSize() const;

    std::shared_ptr<Edit::Object> targetObject;
    std::int32_t currentSectionIndex = 0;
    std::int32_t nearestPointIndex = 0;
    std::int32_t sectionCount = 0;
    std::int32_t contentHeight = 0;
    std::int32_t headerHeight = 0;
    std::int32_t scrollPosition = 0;
    std::int32_t scrollStart = 0;
    std::vector<std::shared_ptr<Effect::EffectBase>> clipboard;

    // Settings block "Setting".
    System::Config::Section settings{"Setting"};
    std::int32_t sectionViewMode = 2;
    System::Config::Int sectionViewModeParameter{settings, "SectionViewMode", sectionViewMode, 2};
    std::int32_t slideMouseHidden = 0;
    System::Config::Int slideMouseHiddenParameter{settings, "SlideMouseHidden", slideMouseHidden, 0};
    std::int32_t sliderButtonHidden = 0;
    System::Config::Int sliderButtonHiddenParameter{settings, "SliderButtonHidden", sliderButtonHidden, 0};
    std::int32_t sliderCursorHidden = 0;
    System::Config::Int sliderCursorHiddenParameter{settings, "SliderCursorHidden", sliderCursorHidden, 0};
    std::int32_t sliderMoveMode = 1;
    System::Config::Int sliderMoveModeParameter{settings, "SliderMoveMode", sliderMoveMode, 1};
    std::int32_t sliderMoveRatio = 100;
    System::Config::Int sliderMoveRatioParameter{settings, "SliderMoveRatio", sliderMoveRatio, 100};
    float sliderButtonStep = 0.001f;
    System::Config::Float sliderButtonStepParameter{settings, "SliderButtonStep", sliderButtonStep, 0.001f};
    float sliderWheelStep = 1.0f;
    System::Config::Float sliderWheelStepParameter{settings, "SliderWheelStep", sliderWheelStep, 1.0f};
    std::int32_t displayPositionByFrame = 0;
    System::Config::Int displayPositionByFrameParameter{settings, "DisplayPositionByFrame", displayPositionByFrame,
                                                        0};
    std::int32_t sliderDirectMove = 0;
    System::Config::Int sliderDirectMoveParameter{settings, "SliderDirectMove", sliderDirectMove, 0};
    std::int32_t sliderThumb = 0;
    System::Config::Int sliderThumbParameter{settings, "SliderThumb", sliderThumb, 0};
    std::int32_t visibleSubGroupLabel = 1;
    System::Config::Int visibleSubGroupLabelParameter{settings, "VisibleSubGroupLabel", visibleSubGroupLabel, 1};

private:
    void onObjectChanged(const std::shared_ptr<Edit::Object>& object);
    void onSceneChanged();
    void computeIndices(std::int32_t frame);
    void refreshRowSections();
    void layoutChildren();
    void paintBlankArea();
    std::int32_t cursorFrame() const;

    std::unique_ptr<System::Config::SectionStorage> storage_;
    Window::WindowControlList controls_;
    std::unique_ptr<Control::LayoutControl> content_;
    std::unique_ptr<SettingHeader> header_;
    std::unique_ptr<Control::ScrollBarControl> scrollBar_;
    // Clipped to the content area and shifted up by the scroll position.
    std::unique_ptr<Window::WindowControlList> blockControls_;
    std::vector<std::unique_ptr<EffectSetting>> blocks;
};

}  // namespace Component
