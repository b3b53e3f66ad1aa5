#pragma once

#include <string>
#include <vector>

namespace Component {

// What files dragged onto the main preview would do, by the first rule that applies: one
// language file is registered; files that are all plug-ins, scripts or packages are
// installed; otherwise the first file decides: a project opens, an alias or a media file (or
// one that a plug-in's file-drop handler takes) goes onto layers; anything else is refused.
class PreviewFileDrop {
public:
    enum class Kind { Refused, Language, Install, Project, Layers };

    struct Plan {
        Kind kind = Kind::Refused;
        // The tooltip while the files hover; empty when refused.
        std::wstring caption;
    };

    static Plan decide(const std::vector<std::wstring>& files);
};

}  // namespace Component
