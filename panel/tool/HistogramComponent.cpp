#include "panel/tool/HistogramComponent.h"

namespace Component {

HistogramComponent::HistogramComponent() = default;
HistogramComponent::~HistogramComponent() = default;

}  // namespace Component
