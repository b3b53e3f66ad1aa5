#pragma once

namespace Component {

// Stand-in: the log panel is not built yet. Start-up creates and releases it in its place.
class LogComponent {
public:
    LogComponent();
    ~LogComponent();
    LogComponent(const LogComponent&) = delete;
    LogComponent& operator=(const LogComponent&) = delete;
};

}  // namespace Component
