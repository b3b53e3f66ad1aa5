#pragma once

#include "core/ColorF.h"
#include "platform/draw/svg/SvgDocument.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Media {

class ResourceBuffer;

// An SVG file used as a figure: one that fills in a single colour takes the figure's colour instead.
class SvgDocument {
public:
    // Raises when the file cannot be read or is no SVG document.
    explicit SvgDocument(const std::wstring& path);
    ~SvgDocument();
    SvgDocument(const SvgDocument&) = delete;
    SvgDocument& operator=(const SvgDocument&) = delete;

    static bool isSvgFile(const std::wstring& path);
    static bool canLoadFile(const std::wstring& path);
    // The file drawn at width x height (pixel format 0: the frame format), recoloured when it is
    // monochrome; null when the file cannot be drawn.
    static std::unique_ptr<ResourceBuffer> createResourceBuffer(const std::wstring& path, std::uint32_t width,
                                                                std::uint32_t height, const ColorF& color,
                                                                std::uint32_t pixelFormat);

    // Whether every plain-colour fill below element has one colour; color holds the first found
    // (alpha 0 while none is).
    static bool checkMonochrome(Platform::Draw::SvgElement element, ColorF& color);
    // Gives every plain-colour fill below element the colour's red, green and blue, keeping its alpha.
    static void setColor(Platform::Draw::SvgElement element, const ColorF& color);
    void setSize(float width, float height);

    std::unique_ptr<Platform::Draw::SvgDocument> document;
    bool monochrome = false;
    bool hasSize = false;
};

}  // namespace Media
