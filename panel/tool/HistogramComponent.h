#pragma once

namespace Component {

// Stand-in: the histogram panel is not built yet. Start-up creates and releases it in its place.
class HistogramComponent {
public:
    HistogramComponent();
    ~HistogramComponent();
    HistogramComponent(const HistogramComponent&) = delete;
    HistogramComponent& operator=(const HistogramComponent&) = delete;
};

}  // namespace Component
