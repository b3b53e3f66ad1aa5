#pragma once

#include <memory>
#include <string>

namespace Platform::Text {

// A font family and size for interface text: normal weight, style and stretch,
// no wrapping. The size is in pixels (one unit per device pixel).
class QtTextFormat {
public:
    QtTextFormat(std::wstring familyName, float size);
    ~QtTextFormat();
    QtTextFormat(const QtTextFormat&) = delete;
    QtTextFormat& operator=(const QtTextFormat&) = delete;

    const std::wstring& getFontFamilyName() const { return familyName_; }
    float getFontSize() const { return size_; }

    struct Impl;
    const Impl& impl() const { return *impl_; }

private:
    std::wstring familyName_;
    float size_;
    std::unique_ptr<Impl> impl_;
};

// The ellipsis that trimming appends ("…" in the format's font).
class TrimmingSign {
public:
    explicit TrimmingSign(const QtTextFormat& format);
    const QtTextFormat& getFormat() const { return *format_; }

private:
    const QtTextFormat* format_;
};

}  // namespace Platform::Text
