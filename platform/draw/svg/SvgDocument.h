#pragma once

#include "platform/draw/DrawTypes.h"
#include "platform/os/ErrorCode.h"

#include <memory>
#include <string>

namespace Platform::Draw {

class Surface;

// A fill paint as the document states it; only plain colours can be read or replaced.
struct SvgPaint {
    enum class Kind { Color, Other };
    Kind kind = Kind::Other;
    Color color;
};

// One element of a document; empty when a step leads nowhere. Valid while its document lives.
class SvgElement {
public:
    SvgElement();
    ~SvgElement();
    SvgElement(const SvgElement& other);
    SvgElement& operator=(const SvgElement& other);

    bool isNull() const;
    bool hasAttribute(const char* name) const;
    void setAttribute(const char* name, const std::wstring& value);
    // The "fill" attribute, or the "fill:" declaration of "style"; false when the element states none.
    bool hasFill() const;
    // kInvalidArgument when the stated fill is no paint at all.
    Os::HResult getFill(SvgPaint& paint) const;
    // Replaces the colour where the element states it.
    Os::HResult setFillColor(const Color& color);
    SvgElement getFirstChild() const;
    SvgElement getNextSibling() const;

    struct Impl;
    explicit SvgElement(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> impl_;
};

// An SVG document held as its element tree; edits change the tree, and drawing renders the tree as it stands.
class SvgDocument {
public:
    // Elements nested deeper than this are left out of the document.
    static constexpr int kMaxDepth = 256;

    // kFail (or the file error) when the file cannot be read or is no SVG document.
    // Only a regular file is read.
    static Os::HResult load(const std::wstring& path, std::unique_ptr<SvgDocument>& document);
    ~SvgDocument();
    SvgDocument(const SvgDocument&) = delete;
    SvgDocument& operator=(const SvgDocument&) = delete;

    // Whether elements deeper than kMaxDepth were left out.
    bool wasCut() const;
    SvgElement getRoot() const;
    // Renders into (0, 0, width, height) of a surface between beginDraw and endDraw, fitted as the
    // root's viewBox and preserveAspectRatio say; a root without viewBox counts one unit a pixel.
    Os::HResult draw(Surface& surface, float width, float height) const;

    struct Impl;

private:
    SvgDocument();
    std::unique_ptr<Impl> impl_;
};

}  // namespace Platform::Draw
