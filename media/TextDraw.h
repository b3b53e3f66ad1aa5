#pragma once

#include "media/resource/FontGlyph.h"
#include "platform/draw/Brush.h"
#include "platform/draw/StrokeStyle.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Effect {
class EffectBase;
}

namespace Render {
class RenderVideoTargetObject;
}

namespace Media {

class ResourceBuffer;
class RenderTargetDirect3D;

// A text decoration: border width per font size, shadow alpha factor and round stroke ends.
struct TextDecoration {
    float borderRatio;
    float shadowFactor;
    bool roundStroke;
};
// Rows 0 to 6 of the text object's decoration list; any other index is row 0.
const TextDecoration& textDecoration(std::int32_t index);

// One row of the text alignment list: the anchor as fractions of the text box
// from its centre (-0.5 left or top, 0.5 right or bottom), the line alignment
// inside the block and vertical writing.
struct TextAlignment {
    float anchorX;
    float anchorY;
    float paragraph;
    bool vertical;
};
// Rows 0 to 17; other numbers are clamped into them.
const TextAlignment& textAlignment(std::int64_t index);

// The wide text as the drawing reads it: UTF-16, a code point past U+10FFFF as U+FFFD.
std::u16string toUtf16(const std::wstring& wide);

// Lays out one block of text glyph by glyph and draws it into a texture: its own
// line breaking, vertical writing, alignment, ruby, display timing and
// per-character parts. The first layout is the measuring pass; later ones draw
// with its line and ruby records.
class TextDraw {
public:
    using EffectList = std::vector<std::shared_ptr<Effect::EffectBase>>;

    struct LineRecord {
        float lineHeight;
        float lineAscent;
        float width;
        // Ink extents along the line, relative to its start.
        float minExtent;
        float maxExtent;
    };

    struct RubyRecord {
        float lineHeight;
        float lineAscent;
        float width;
        // (base width - ruby width) / 2.
        float offset;
    };

    // One drawn character of the parts mode.
    struct PartsObject {
        std::int32_t index = 0;
        float time = 0.0f;
        std::int32_t cellX = 0;
        std::int32_t cellY = 0;
        std::int32_t cellWidth = 0;
        std::int32_t cellHeight = 0;
        // Centre of the cell in layout coordinates.
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        float scaleW = 1.0f;
        float scaleH = 1.0f;
        float rotation = 0.0f;
        std::shared_ptr<const EffectList> effects;

        // The object's own video filters, then the part's effect list.
        std::unique_ptr<ResourceBuffer> applyEffects(Render::RenderVideoTargetObject& object,
                                                     std::unique_ptr<ResourceBuffer> image,
                                                     Render::RenderVideoTargetObject* parent) const;
    };

    using PartsCallback = std::function<void(std::unique_ptr<ResourceBuffer> image, const PartsObject& part)>;

    // The box of the laid-out text and how far ink reaches outside it.
    struct Metrics {
        float width = 0.0f;
        float height = 0.0f;
        float left = 0.0f;
        float top = 0.0f;
        float right = 0.0f;
        float bottom = 0.0f;
    };

    // Colours are straight red, green, blue, alpha. Text and font name are borrowed.
    TextDraw(const char16_t* text, const char16_t* fontName, float size, float borderRatio, float shadowFactor,
             bool roundStroke, bool bold, bool italic, bool vertical, float lineAlign, float charSpacing,
             float lineSpacing, double time, double speed, const float color[4], const float shadowColor[4]);
    ~TextDraw();
    TextDraw(const TextDraw&) = delete;
    TextDraw& operator=(const TextDraw&) = delete;

    // One pass over the text; with a target the glyphs are drawn as they are laid out.
    void layout(RenderTargetDirect3D* target);
    void drawToBuffer(ResourceBuffer& texture);
    // Each part's cell of the atlas as its own texture, in order.
    void drawParts(const ResourceBuffer& atlas, PartsCallback callback);

    void beginLayout();
    // True when the line ended with a line feed, false at the end of the text.
    bool layoutLine();
    void endLine();
    void advanceLine();

    // Ruby over the base text from the segment start; a begin inside a ruby is ignored.
    void beginRuby(float scale, bool extendsLine);
    void endRuby();

    Metrics getMetrics() const;
    std::int32_t getAtlasWidth() const;
    std::int32_t getAtlasHeight() const;

    // Results of the last pass.
    float contentWidth = 0.0f;
    float contentHeight = 0.0f;
    float overLeft = 0.0f;
    float overRight = 0.0f;
    float overTop = 0.0f;
    float overBottom = 0.0f;
    std::int32_t count = 0;
    std::int32_t lineIndex = 0;
    double displayTime = 0.0;
    std::vector<LineRecord> lines;
    std::vector<RubyRecord> rubies;
    std::vector<PartsObject> parts;
    // Set by the caller between the passes.
    bool partsMode = false;
    // Called every few hundred units of text in a pass, when set; it may raise to end the
    // pass, for a caller whose time is bounded.
    void (*look)() = nullptr;

private:
    // The inline tags' reader sets state between the steps of a pass; tests do the same.
    friend struct TextDrawProbe;

    // The lines of a pass after its start, and the overhangs after the measuring pass.
    void layoutLines();
    void startLine();
    void readCharacter(std::uint32_t codePoint);
    // An inline tag at the cursor (the character after the less-than sign); false: no tag,
    // and the less-than sign is drawn as a character.
    bool parseTag();
    bool readTag();
    bool parseColorTag();
    bool parseTagColor(std::u16string_view value, float color[4]) const;
    bool parseFontTag();
    bool parsePresetTag();
    void loadPreset(std::u16string_view name);
    bool parseSizeTag();
    bool parsePositionTag();
    bool parseRubyTag();
    bool parseSlashTag();
    bool parseTransformTag();
    bool parseSpacingTag();
    bool parseSpeedTag();
    bool parseWaitTag();
    bool parseClearTag();
    void wait(std::u16string_view value);
    void setFont(float size, float borderWidth);
    // The face of a size tag, which leaves the recorded font name and flags alone.
    void setFontFace(const std::u16string& name, float size, float borderWidth, bool bold, bool italic, bool strike);
    void setColors(const float color[4], const float shadowColor[4]);
    // Back to the object's own font, decoration, colours, spacing and speed at the current base size.
    void resetStyle();
    void loadGlyph(std::uint32_t codePoint);
    void drawGlyph(float x, float y);
    bool drawColorGlyph(float x, float y);
    void flushStrikeLine();
    void addPart();
    void computeOverhangs();
    float& along(float& x, float& y) const { return vertical_ ? y : x; }
    bool measuring() const { return !measured_; }

    // Construction values.
    const char16_t* text_;
    const char16_t* fontName_;
    float size_;
    TextDecoration decoration0_;
    bool bold0_;
    bool italic0_;
    bool vertical_;
    float lineAlign_;
    float charSpacing0_;
    float lineSpacing0_;
    double time_;
    double speed0_;
    float color0_[4];
    float shadowColor0_[4];

    const char16_t* cursor_ = nullptr;
    // The first greater-than sign at or after the last tag start, or the text's end: every
    // tag ends in one, so a text without one ahead reads no tag without scanning.
    const char16_t* nextClose_ = nullptr;
    // The same for the first comma or greater-than sign: a run of tags that never close
    // before it is read once, not once per tag.
    const char16_t* nextStop_ = nullptr;

    // Pen and glyph transform.
    float penX_ = 0.0f;
    float penY_ = 0.0f;
    float penZ_ = 0.0f;
    float scaleW_ = 1.0f;
    float scaleH_ = 1.0f;
    float rotation_ = 0.0f;
    float relativeX_ = 0.0f;
    float relativeY_ = 0.0f;
    float relativeZ_ = 0.0f;
    float segmentX_ = 0.0f;
    float segmentY_ = 0.0f;

    // Current style.
    std::u16string fontNameNow_;
    float baseSize_ = 0.0f;
    TextDecoration decoration_{};
    bool bold_ = false;
    bool italic_ = false;
    bool strike_ = false;
    float charSpacing_ = 0.0f;
    float lineSpacing_ = 0.0f;
    double speed_ = 0.0;
    double secondsPerChar_ = 0.0;
    float color_[4] = {};
    float shadowColor_[4] = {};

    // Current font and its drawing values.
    Resource::FontGlyph font_;
    Resource::GlyphRecord glyph_;
    float fontSize_ = 0.0f;
    float borderWidth_ = 0.0f;
    float shadowOffset_ = 0.0f;
    float innerMargin_ = 0.0f;
    float outerMargin_ = 0.0f;
    const Platform::Draw::StrokeStyle* strokeStyle_ = nullptr;

    // Current line.
    float lineHeight_ = 0.0f;
    float lineAscent_ = 0.0f;
    float lineMin_ = 0.0f;
    float lineMax_ = 0.0f;
    bool atLineStart_ = true;
    // Ink extents across lines (y in horizontal writing, x in vertical).
    float crossMin_ = 0.0f;
    float crossMax_ = 0.0f;

    std::int32_t charsSinceWait_ = 0;
    std::int32_t clearedCount_ = 0;
    std::uint32_t sinceLook_ = 0;

    bool measured_ = false;
    RenderTargetDirect3D* target_ = nullptr;
    std::unique_ptr<Platform::Draw::SolidColorBrush> textBrush_;
    std::unique_ptr<Platform::Draw::SolidColorBrush> shadowBrush_;

    // Parts atlas.
    float rowX_ = 0.0f;
    float rowY_ = 0.0f;
    float rowHeight_ = 0.0f;
    float atlasWidth_ = 0.0f;
    float atlasHeight_ = 0.0f;
    float cellX_ = 0.0f;
    float cellY_ = 0.0f;
    float cellWidth_ = 0.0f;
    float cellHeight_ = 0.0f;
    std::shared_ptr<const EffectList> effects_;

    // Strike-through run.
    float strikePosition_ = 0.0f;
    float strikeThickness_ = 0.0f;
    float strikeStart_ = 0.0f;
    float strikeEnd_ = 0.0f;
    bool strikePending_ = false;

    // Ruby.
    bool inRuby_ = false;
    bool rubyExtends_ = false;
    float rubySavedX_ = 0.0f;
    float rubySavedY_ = 0.0f;
    float rubySavedSize_ = 0.0f;
    float rubySavedHeight_ = 0.0f;
    float rubySavedAscent_ = 0.0f;
    float rubyBaseWidth_ = 0.0f;
    float rubySavedMax_ = 0.0f;
    float rubyStartX_ = 0.0f;
    float rubyStartY_ = 0.0f;
    std::size_t rubyIndex_ = 0;
};

// The box of the laid-out text (overhangs included, rounded up) and the centre
// that puts the alignment's anchor on the object's position.
struct TextBox {
    std::int32_t width = 0;
    std::int32_t height = 0;
    double centreX = 0.0;
    double centreY = 0.0;
};
TextBox textBox(const TextDraw::Metrics& metrics, const TextAlignment& align);

}  // namespace Media
