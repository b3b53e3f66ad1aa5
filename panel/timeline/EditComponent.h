#pragma once

namespace Component {

// Stand-in: the timeline panel is not built yet. Start-up creates and releases it in its place.
class EditComponent {
public:
    EditComponent();
    ~EditComponent();
    EditComponent(const EditComponent&) = delete;
    EditComponent& operator=(const EditComponent&) = delete;
};

}  // namespace Component
