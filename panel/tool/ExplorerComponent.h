#pragma once

namespace Component {

// Stand-in: the media explorer window of one index is not built yet.
class ExplorerComponent {
public:
    explicit ExplorerComponent(int index);
    ~ExplorerComponent();
    ExplorerComponent(const ExplorerComponent&) = delete;
    ExplorerComponent& operator=(const ExplorerComponent&) = delete;

    int getIndex() const { return index_; }

private:
    int index_;
};

}  // namespace Component
