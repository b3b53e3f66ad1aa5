#pragma once

namespace Component {

// Stand-in: the footer's status texts are not formatted yet. Start-up creates and releases it in its place.
class StatusComponent {
public:
    StatusComponent();
    ~StatusComponent();
    StatusComponent(const StatusComponent&) = delete;
    StatusComponent& operator=(const StatusComponent&) = delete;
};

}  // namespace Component
