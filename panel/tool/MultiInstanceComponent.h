#pragma once

#include <string>

namespace Component {

// The names of one of several panels of a kind: the window name and the placement section of
// instance n (from 0) carry ":" and n + 1. A base listed before the panel's window base, so
// that the names exist when that base is built.
template <class Panel>
class MultiInstanceComponent {
public:
    int getIndex() const { return instanceIndex; }

protected:
    MultiInstanceComponent(const std::wstring& windowName, const std::string& sectionName, int index)
        : instanceIndex(index),
          instanceWindowName(windowName + L":" + std::to_wstring(index + 1)),
          instanceSectionName(sectionName + ":" + std::to_string(index + 1))
    {
    }

    const int instanceIndex;
    const std::wstring instanceWindowName;
    const std::string instanceSectionName;
};

}  // namespace Component
