#pragma once

#include <cstdint>
#include <memory>

#include "window/WindowClient.h"

namespace Edit {
class Object;
}

namespace Component {

// Stand-in: the property panel is not built yet; it docks and draws its background. While it exists, effect items make their property rows through it.
// It shows no object, so the refreshes that the close of an edit asks for find nothing to do.
class SettingComponent : public Window::WindowClientRenderTarget {
public:
    SettingComponent();
    ~SettingComponent() override;
    SettingComponent(const SettingComponent&) = delete;
    SettingComponent& operator=(const SettingComponent&) = delete;

    void procPaint() override;
    void recreateClient(bool visible) override;

    void forgetSectionState();
    void rebuildBlocks();
    bool showsObject() const;
    void refreshBlocks();

    // What the rows read of the panel: the object shown, the section they edit and the
    // settings of the sections and sliders.
    std::shared_ptr<Edit::Object> targetObject;
    std::int32_t currentSectionIndex = 0;
    std::int32_t sectionViewMode = 2;
    std::int32_t slideMouseHidden = 0;
    std::int32_t sliderButtonHidden = 0;
    std::int32_t sliderCursorHidden = 0;
    std::int32_t displayPositionByFrame = 0;
    std::int32_t sliderDirectMove = 0;
    std::int32_t sliderThumb = 0;
};

}  // namespace Component
