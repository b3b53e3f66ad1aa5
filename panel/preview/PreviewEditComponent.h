#pragma once

namespace Component {

// Stand-in: the main preview is not built yet. Start-up creates and releases it in its place.
class PreviewEditComponent {
public:
    PreviewEditComponent();
    ~PreviewEditComponent();
    PreviewEditComponent(const PreviewEditComponent&) = delete;
    PreviewEditComponent& operator=(const PreviewEditComponent&) = delete;
};

}  // namespace Component
