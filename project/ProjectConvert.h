#pragma once

#include <string>

#include "core/IniFile.h"

namespace Edit {

class Scene;

// The import of the older object export ("vnj"): one timeline of the previous
// generation of the program, in the ANSI code page, layers and frames counted
// from 1, every section of an object stored as an object of its own, effects
// and movements under older names.
class ProjectConvert {
public:
    // Fills a new, empty scene from the file; raises when the header is missing or bad.
    static void loadSceneFromVnj(Scene& scene, const std::wstring& path);
    // The current name of the effect an older effect section describes.
    static std::wstring convertEffectName(const System::IniFile::SectionRef& section);
    // An older track value ("first,second,movement[,parameter]") as the text
    // form of a number item; fewer than three parts come back unchanged.
    static std::string convertTrackValue(const std::string& text);
};

}  // namespace Edit
