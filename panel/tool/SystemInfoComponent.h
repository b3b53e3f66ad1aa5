#pragma once

namespace Component {

// Stand-in: the system information panel is not built yet. Start-up creates and releases it in its place.
class SystemInfoComponent {
public:
    SystemInfoComponent();
    ~SystemInfoComponent();
    SystemInfoComponent(const SystemInfoComponent&) = delete;
    SystemInfoComponent& operator=(const SystemInfoComponent&) = delete;
};

}  // namespace Component
