#pragma once

namespace Component {

// Stand-in: the object list panel is not built yet. Start-up creates and releases it in its place.
class ObjectListComponent {
public:
    ObjectListComponent();
    ~ObjectListComponent();
    ObjectListComponent(const ObjectListComponent&) = delete;
    ObjectListComponent& operator=(const ObjectListComponent&) = delete;
};

}  // namespace Component
