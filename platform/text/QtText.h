#pragma once

// Internal to the platform layer: the Qt objects behind the text types.

#include "platform/text/QtTextFormat.h"

#include <QFont>
#include <QImage>
#include <QString>

namespace Platform::Text {

struct QtTextFormat::Impl {
    QFont font;
};

// A 96-dpi device on which text is measured, so that sizes stay fractional pixels.
const QImage& layoutDevice();

// A font of the family name the program uses (registered names included), at a pixel size.
QFont makeFont(const std::wstring& familyName, float size);

// Family name under which the toolkit finds a registered font name; the name itself otherwise.
QString toolkitFamily(const std::wstring& familyName);

}  // namespace Platform::Text
