/*
 * Lays out tagged text character by character and draws it either as one image or as an atlas with
 * a cell for each character. One walk over the text serves measuring and drawing: layoutLines
 * repeats layoutLine, which hands tags to parseTag and the rest to readCharacter. A measuring pass
 * records line and ruby sizes, the content size and the overhangs; later passes read these to
 * align lines and place rubies, so measuring has to come first. Tags change the current style, pen
 * and display time, while the members ending in 0_ keep the object's own values to return to. The
 * functions at the end turn alignments and metrics into the size and anchor of the image.
 */
#include "media/TextDraw.h"

#include "core/Singleton.h"
#include "media/MediaHooks.h"
#include "media/RenderTargetDirect3D.h"
#include "media/ResourceBuffer.h"
#include "media/TextTagPattern.h"
#include "media/resource/ResourceService.h"
#include "core/ColorF.h"
#include "core/IniFile.h"
#include "platform/draw/PathGeometry.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <mutex>
#include <utility>

namespace Media {

namespace {

// Each row holds the border width as a share of the font size, the shadow's opacity factor and
// whether strokes are round. Row 3 at size 40 gives a border of 0.15 * 40 = 6. The order is shared
// with kDecorationNames and with the number in a font tag, so a row can't be moved alone.
constexpr TextDecoration kDecorations[] = {
    {0.0f, 0.0f, true},   {0.0f, 1.0f, true},   {0.0f, 0.5f, true},   {0.15f, 0.0f, true},
    {0.075f, 0.0f, true}, {0.225f, 0.0f, true}, {0.075f, 0.0f, false},
};

// Names of the decoration rows, as a preset stores them.
constexpr const char16_t* kDecorationNames[] = {
    u"標準文字", u"影付き文字", u"影付き文字(薄)", u"縁取り文字", u"縁取り文字(細)", u"縁取り文字(太)", u"縁取り文字(角)",
};

// The standard text-to-number conversions of a tag's value: the longest number at the
// start, independent of the locale; nothing readable or out of range raises.
template <typename T>
T readNumber(std::u16string_view text)
{
    std::string ascii;
    for (const char16_t c : text) {
        // The first non-ASCII character ends the number, since std::from_chars reads plain char.
        if (c >= 0x80) {
            break;
        }
        ascii.push_back(static_cast<char>(c));
    }
    const char* first = ascii.data();
    const char* last = first + ascii.size();
    bool negative = false;
    // The sign is taken off by hand because std::from_chars does not accept a plus: "+12.5" gives
    // 12.5 and "-3" gives -3.
    if (first != last && (*first == '+' || *first == '-')) {
        negative = *first == '-';
        ++first;
    }
    T value{};
    const auto [end, error] = std::from_chars(first, last, value);
    // Both exceptions end in parseTag, which then lets the tag appear as ordinary text.
    if (error == std::errc::result_out_of_range) {
        throw std::out_of_range("text tag value");
    }
    if (error != std::errc() || end == first) {
        throw std::invalid_argument("text tag value");
    }
    return negative ? -value : value;
}

// A leading sign is what makes a position or rotation value relative to the current one instead of
// absolute.
bool signedValue(std::u16string_view text)
{
    return !text.empty() && (text[0] == u'+' || text[0] == u'-');
}

// The flags a group of B, I and S letters names.
void readFlags(std::u16string_view letters, bool& bold, bool& italic, bool& strike)
{
    // A letter that is absent switches its flag off; it does not keep the earlier state.
    bold = letters.find(u'B') != std::u16string_view::npos;
    italic = letters.find(u'I') != std::u16string_view::npos;
    strike = letters.find(u'S') != std::u16string_view::npos;
}

// Round caps and joins of the shared stroke styles; the service's when it runs.
const Platform::Draw::StrokeStyle* roundStyle()
{
    static std::mutex mutex;
    // The lock lets one caller at a time reach createResource on the shared style.
    const std::lock_guard<std::mutex> lock(mutex);
    if (auto* service = System::Singleton<Resource::ResourceService>::getInstance()) {
        return service->strokeStyles.roundStyle.createResource();
    }
    static Resource::StrokeStyleList own;
    return own.roundStyle.createResource();
}

std::wstring toWide(const std::u16string& text)
{
    std::wstring wide;
    wide.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // A surrogate pair becomes one wide character: D83D DE00 gives 61 * 1024 + 512 + 0x10000 =
        // 0x1F600. A surrogate without its partner is copied unchanged.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            wide.push_back(static_cast<wchar_t>((unit - 0xD800) * 1024 + (text[i + 1] - 0xDC00) + 0x10000));
            ++i;
        } else {
            wide.push_back(static_cast<wchar_t>(unit));
        }
    }
    return wide;
}

Platform::Draw::Color toColor(const float color[4], float alphaFactor)
{
    return {color[0], color[1], color[2], color[3] * alphaFactor};
}

// Rotation by degrees about the centre, then scaling about it (row vectors, y down).
Platform::Draw::Matrix3x2 glyphMatrix(float degrees, float sx, float sy, float cx, float cy)
{
    const double radians = degrees * 3.14159265358979323846 / 180.0;
    const float c = static_cast<float>(std::cos(radians));
    const float s = static_cast<float>(std::sin(radians));
    Platform::Draw::Matrix3x2 m;
    // Scaling comes after the rotation, so sx stretches along the screen's x axis even for a
    // turned glyph. At 90 degrees and scale 1 the point (1, 0) goes to (0, 1), which is clockwise
    // with y down.
    m.m11 = c * sx;
    m.m12 = s * sy;
    m.m21 = -s * sx;
    m.m22 = c * sy;
    // The shift is what the centre would have moved by, so the centre maps onto itself.
    m.dx = cx - (cx * m.m11 + cy * m.m21);
    m.dy = cy - (cx * m.m12 + cy * m.m22);
    return m;
}

}  // namespace

// An index outside 0 to 6 gets row 0, so a tag may carry a number that has no row.
const TextDecoration& textDecoration(std::int32_t index)
{
    return kDecorations[index >= 0 && index <= 6 ? index : 0];
}

// Only the two colours are copied; the text and font name are kept as pointers, so the caller's
// strings must outlive this object. Nothing is measured here.
TextDraw::TextDraw(const char16_t* text, const char16_t* fontName, float size, float borderRatio, float shadowFactor,
                   bool roundStroke, bool bold, bool italic, bool vertical, float lineAlign, float charSpacing,
                   float lineSpacing, double time, double speed, const float color[4], const float shadowColor[4])
    : text_(text),
      fontName_(fontName),
      size_(size),
      decoration0_{borderRatio, shadowFactor, roundStroke},
      bold0_(bold),
      italic0_(italic),
      vertical_(vertical),
      lineAlign_(lineAlign),
      charSpacing0_(charSpacing),
      lineSpacing0_(lineSpacing),
      time_(time),
      speed0_(speed)
{
    std::copy(color, color + 4, color0_);
    std::copy(shadowColor, shadowColor + 4, shadowColor0_);
}

TextDraw::~TextDraw() = default;

// Applies a size with the current name and flags. Code that changes fontNameNow_, bold_, italic_,
// strike_ or decoration_ has to call this afterwards, because the font and margins are rebuilt
// only in setFontFace.
void TextDraw::setFont(float size, float borderWidth)
{
    setFontFace(fontNameNow_, size, borderWidth, bold_, italic_, strike_);
}

// The name and flags go to the font but are not stored as the current ones, so a later setFont
// returns to the stored ones. decoration_ must already be set, as the stroke style and shadow are
// taken from it.
void TextDraw::setFontFace(const std::u16string& name, float size, float borderWidth, bool bold, bool italic,
                           bool strike)
{
    fontSize_ = std::clamp(size, 1.0f, 1000.0f);
    font_.setFont(toWide(name), fontSize_, bold, italic, strike, vertical_);
    borderWidth_ = std::max(borderWidth, 0.0f);
    strokeStyle_ = decoration_.roundStroke ? roundStyle() : nullptr;
    shadowOffset_ = decoration_.shadowFactor > 0.0f ? fontSize_ * 0.05f : 0.0f;
    // A stroke lies half outside the outline, hence half the border plus one pixel. The shadow
    // falls right and down and widens only the outer margin: size 40 with no border but a shadow
    // gives inner 1, offset 2 and outer 3.
    innerMargin_ = borderWidth_ / 2.0f + 1.0f;
    outerMargin_ = innerMargin_ + shadowOffset_;
}

// Puts the object's own style back, at baseSize_, which inside a ruby is the ruby's size. The
// decoration and flags are set first because setFont and setColors read them.
void TextDraw::resetStyle()
{
    fontNameNow_ = fontName_ ? std::u16string(fontName_) : std::u16string();
    decoration_ = decoration0_;
    bold_ = bold0_;
    italic_ = italic0_;
    strike_ = false;
    setFont(baseSize_, baseSize_ * decoration_.borderRatio);
    setColors(color0_, shadowColor0_);
    charSpacing_ = charSpacing0_;
    lineSpacing_ = lineSpacing0_;
    speed_ = speed0_;
    secondsPerChar_ = speed_ > 0.0 ? 1.0 / speed_ : 0.0;
}

void TextDraw::setColors(const float color[4], const float shadowColor[4])
{
    // Brushes are needed only for drawing. Without a target color_ and shadowColor_ keep their old
    // values too, so they mean nothing in a pass that does not draw.
    if (!target_) {
        return;
    }
    std::copy(color, color + 4, color_);
    std::copy(shadowColor, shadowColor + 4, shadowColor_);
    // The shadow brush also paints the border of rows without a shadow. Their factor is 0, which
    // would make that border invisible, so 1 is used instead; a factor of 0.5 halves the shadow's
    // alpha.
    textBrush_ = std::make_unique<Platform::Draw::SolidColorBrush>(toColor(color_, 1.0f));
    shadowBrush_ = std::make_unique<Platform::Draw::SolidColorBrush>(
        toColor(shadowColor_, decoration_.shadowFactor > 0.0f ? decoration_.shadowFactor : 1.0f));
}

// Resets what belongs to one pass. The recorded lines and rubies are left alone, and the content
// size, overhangs and clearedCount_ are zeroed only when measuring, since a drawing pass depends
// on them.
void TextDraw::beginLayout()
{
    baseSize_ = size_;
    resetStyle();
    cursor_ = text_;
    // Both marks start behind the first tag's position, which makes parseTag search for them when
    // it first needs them.
    nextClose_ = text_;
    nextStop_ = text_;

    penX_ = 0.0f;
    penY_ = 0.0f;
    penZ_ = 0.0f;
    scaleW_ = 1.0f;
    scaleH_ = 1.0f;
    rotation_ = 0.0f;
    lineMin_ = lineMax_ = crossMin_ = crossMax_ = 0.0f;
    lineHeight_ = lineAscent_ = 0.0f;
    if (measuring()) {
        contentWidth = contentHeight = 0.0f;
        overLeft = overRight = overTop = overBottom = 0.0f;
        clearedCount_ = 0;
    }
    if (vertical_) {
        // Columns run from right to left. Drawing starts at the right edge of the known width;
        // measuring starts at 0 and moves into negative x.
        penX_ = measuring() ? 0.0f : contentWidth;
    }
    count = 0;
    charsSinceWait_ = 0;
    lineIndex = 0;
    displayTime = 0.0;
    rubyIndex_ = 0;
    inRuby_ = false;
    rowX_ = rowY_ = rowHeight_ = 0.0f;
    atlasWidth_ = atlasHeight_ = 0.0f;
    effects_.reset();
    strikePending_ = false;
}

// With a null target the pass still counts characters and times, but creates no brushes and draws
// nothing.
void TextDraw::layout(RenderTargetDirect3D* target)
{
    target_ = target;
    beginLayout();
    layoutLines();
}

void TextDraw::layoutLines()
{
    for (;;) {
        const bool more = layoutLine();
        // The order matters: endRuby restores the pen and line height that endLine records, and
        // endLine gives an empty line the height that advanceLine moves by.
        endRuby();
        endLine();
        advanceLine();
        // Once the display time has passed time_, the rest of the text is not drawn yet, so a
        // drawing pass can stop. A measuring pass has to reach the end.
        if (!measuring() && displayTime > time_) {
            flushStrikeLine();
            break;
        }
        flushStrikeLine();
        if (!more) {
            break;
        }
    }
    if (measuring()) {
        // Needs the final content size, so it cannot be done line by line.
        computeOverhangs();
        measured_ = true;
    }
}

void TextDraw::startLine()
{
    float w = 0.0f;
    // A recorded line supplies its final height and ascent before its first glyph, so a small
    // glyph ahead of a larger one already sits on the common baseline.
    lineHeight_ = 0.0f;
    lineAscent_ = 0.0f;
    if (static_cast<std::size_t>(lineIndex) < lines.size()) {
        const LineRecord& line = lines[static_cast<std::size_t>(lineIndex)];
        lineHeight_ = line.lineHeight;
        lineAscent_ = line.lineAscent;
        w = line.width;
    }
    // The free space is shared out by lineAlign_: content 200 and a line of 120 at 0.5 start at
    // 40. While measuring, the start is 0 and the line extents are relative to that.
    along(penX_, penY_) = measuring() ? 0.0f : ((vertical_ ? contentHeight : contentWidth) - w) * lineAlign_;
    segmentX_ = penX_;
    segmentY_ = penY_;
    relativeX_ = relativeY_ = relativeZ_ = 0.0f;
    atLineStart_ = true;
    rowX_ = 0.0f;
    rowHeight_ = 0.0f;
}

// Called with cursor_ just behind the '<'. On false the cursor has not moved, and layoutLine shows
// the '<' and what follows as text.
bool TextDraw::parseTag()
{
    // The position of the next '>' is kept between calls and searched again only once the cursor
    // has passed it. A text with many '<' and no '>' is thus scanned to its end once, not once for
    // each '<'.
    if (nextClose_ < cursor_) {
        nextClose_ = cursor_;
        while (*nextClose_ && *nextClose_ != u'>') {
            ++nextClose_;
        }
    }
    if (!*nextClose_) {
        return false;
    }
    if (nextStop_ < cursor_) {
        nextStop_ = cursor_;
        while (*nextStop_ && *nextStop_ != u',' && *nextStop_ != u'>') {
            ++nextStop_;
        }
    }
    // These tags can change the brushes, border, font or pen. The pending strike line is drawn
    // with the values current at that moment, so it has to go out before the tag takes effect.
    switch (*cursor_) {
    case u'#':
    case u'@':
    case u'$':
    case u's':
    case u'p':
    case u'!':
    case u'/':
        flushStrikeLine();
        break;
    default:
        break;
    }
    // A number that cannot be read raises inside the tag's parser; the tag then counts as plain
    // text and layout goes on.
    try {
        return readTag();
    } catch (const std::exception&) {
        return false;
    }
}

// The first character chooses the parser. The parsers advance cursor_ only after their values have
// been read, which parseTag relies on when one fails.
bool TextDraw::readTag()
{
    switch (*cursor_) {
    case u'#':
        return parseColorTag();
    case u'@':
        return parseFontTag();
    case u'$':
        return parsePresetTag();
    case u's':
        return parseSizeTag();
    case u'p':
        return parsePositionTag();
    case u'!':
        return parseRubyTag();
    case u'/':
        return parseSlashTag();
    case u't':
        return parseTransformTag();
    case u'g':
        return parseSpacingTag();
    case u'r':
        return parseSpeedTag();
    case u'w':
        return parseWaitTag();
    case u'c':
        return parseClearTag();
    default:
        return false;
    }
}

// Six hex digits are a colour with alpha 1, even if a preset colour has such a name. Other text is
// a name for the hook; no hook or an unknown name gives false.
bool TextDraw::parseTagColor(std::u16string_view value, float color[4]) const
{
    const bool hex = value.size() == 6 && std::all_of(value.begin(), value.end(), [](char16_t c) {
                         return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
                     });
    if (hex) {
        const ColorF parsed = parseColor(std::wstring(value.begin(), value.end()));
        color[0] = parsed.r;
        color[1] = parsed.g;
        color[2] = parsed.b;
        color[3] = 1.0f;
        return true;
    }
    const auto& find = mediaHooks().findPresetColor;
    return find && find(toWide(std::u16string(value)), color);
}

bool TextDraw::parseColorTag()
{
    const TextTag::Match m = TextTag::matchColor(cursor_, nextStop_);
    if (!m) {
        return false;
    }
    float color[4];
    float shadow[4];
    // A part the tag leaves out returns to the object's colour, not to the one in use.
    std::copy(color0_, color0_ + 4, color);
    std::copy(shadowColor0_, shadowColor0_ + 4, shadow);
    const std::u16string_view text = m.group(cursor_, 1);
    const std::u16string_view back = m.group(cursor_, 2);
    // Both colours are resolved before setColors, so one unknown name rejects the tag without
    // changing either.
    if (!text.empty() && !parseTagColor(text, color)) {
        return false;
    }
    if (!back.empty() && !parseTagColor(back, shadow)) {
        return false;
    }
    setColors(color, shadow);
    cursor_ += m.length;
    return true;
}

bool TextDraw::parseFontTag()
{
    const TextTag::Match m = TextTag::matchFont(cursor_, nextStop_);
    if (!m) {
        return false;
    }
    const std::u16string_view name = m.group(cursor_, 1);
    if (!name.empty()) {
        // The flag form switches only the letters it names and leaves the others. The length less
        // 3 drops the '@', the sign and the '>': "@+BI>" has length 5 and two letters.
        if (const TextTag::Match flags = TextTag::matchFontFlags(cursor_)) {
            const bool on = cursor_[1] == u'+';
            const std::u16string_view letters(cursor_ + 2, static_cast<std::size_t>(flags.length - 3));
            for (const char16_t letter : letters) {
                (letter == u'B' ? bold_ : letter == u'I' ? italic_ : strike_) = on;
            }
            setFont(fontSize_, fontSize_ * decoration_.borderRatio);
            cursor_ += flags.length;
            return true;
        }
    }
    // A named font starts from the object's styles, then takes its own decoration and flags.
    const std::u16string_view index = name.empty() ? std::u16string_view() : m.group(cursor_, 2);
    // An empty font tag goes back to the object's font.
    fontNameNow_ = std::u16string(name.empty() && fontName_ != nullptr ? std::u16string_view(fontName_) : name);
    decoration_ = index.empty() ? decoration0_ : textDecoration(readNumber<int>(index));
    bold_ = bold0_;
    italic_ = italic0_;
    strike_ = false;
    if (!name.empty() && m.has(3)) {
        readFlags(m.group(cursor_, 3), bold_, italic_, strike_);
    }
    setFont(fontSize_, fontSize_ * decoration_.borderRatio);
    // The shadow brush depends on the decoration that has just changed, so the same colours are
    // set again. They go through local copies because setColors copies into color_ and
    // shadowColor_, and std::copy may not write over its own source.
    const float color[4] = {color_[0], color_[1], color_[2], color_[3]};
    const float shadow[4] = {shadowColor_[0], shadowColor_[1], shadowColor_[2], shadowColor_[3]};
    setColors(color, shadow);
    cursor_ += m.length;
    return true;
}

bool TextDraw::parsePresetTag()
{
    const TextTag::Match m = TextTag::matchPreset(cursor_, nextStop_);
    if (!m) {
        return false;
    }
    // Effects of an earlier preset end here, even when the new one is not found or brings none.
    effects_.reset();
    const std::u16string_view name = m.group(cursor_, 1);
    if (!name.empty()) {
        loadPreset(name);
    } else {
        resetStyle();
    }
    cursor_ += m.length;
    return true;
}

// Takes over the text style of a preset file and, for separate parts, its further effects. A
// preset that is missing or not a text effect changes no style; parsePresetTag consumes the tag
// all the same.
void TextDraw::loadPreset(std::u16string_view name)
{
    static const std::wstring kTextEffect = L"テキスト";
    // The name becomes part of a file name: one that could leave the preset folder finds nothing.
    if (name.find_first_of(std::u16string_view(u"/\\\0", 3)) != std::u16string_view::npos) {
        return;
    }
    const auto& load = mediaHooks().loadPresetFile;
    const std::shared_ptr<System::IniFile> file = load ? load(kTextEffect, toWide(std::u16string(name))) : nullptr;
    if (!file || file->getSections().empty() || !file->hasSection("Effect.0")) {
        return;
    }
    const System::IniFile::SectionRef section = file->getNumberedSection("Effect", 0);
    if (section.getValue("effect.name").toString() != kTextEffect) {
        return;
    }
    // The fallbacks differ on purpose of use: colours, size, spacings and speed keep their current
    // values, while font, flags and decoration fall back to the object's own. Reading comes before
    // any member is changed.
    const ColorF color = section.findValue("文字色").toRGBA({color_[0], color_[1], color_[2], color_[3]});
    const ColorF shadow =
        section.findValue("影・縁色").toRGBA({shadowColor_[0], shadowColor_[1], shadowColor_[2], shadowColor_[3]});
    const float size = section.findValue("サイズ").toFloat(fontSize_);
    const std::wstring font = section.findValue("フォント").toString(toWide(fontName_ ? fontName_ : u""));
    const bool bold = section.findValue("B").toBool(bold0_);
    const bool italic = section.findValue("I").toBool(italic0_);
    const std::wstring decorationName = section.findValue("文字装飾").toString(std::wstring());
    TextDecoration decoration = decoration0_;
    // The preset stores the decoration by name; a name that is not in the table leaves the
    // object's decoration.
    for (std::int32_t i = 0; i < 7; ++i) {
        if (decorationName == toWide(kDecorationNames[i])) {
            decoration = textDecoration(i);
        }
    }
    const float charSpacing = section.findValue("字間").toFloat(charSpacing_);
    const float lineSpacing = section.findValue("行間").toFloat(lineSpacing_);
    const double speed = section.findValue("表示速度").toDouble(speed_);

    fontNameNow_.clear();
    for (const wchar_t c : font) {
        // The reverse of toWide: 0x1F600 less 0x10000 is 0xF600, which splits into D83D and DE00.
        if (c >= 0x10000) {
            fontNameNow_.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            fontNameNow_.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            fontNameNow_.push_back(static_cast<char16_t>(c));
        }
    }
    // The decoration and flags must be in place before setFont and setColors below, which derive
    // the border, shadow and brushes from them.
    decoration_ = decoration;
    bold_ = bold;
    italic_ = italic;
    strike_ = false;
    speed_ = speed;
    secondsPerChar_ = speed_ > 0.0 ? 1.0 / speed_ : 0.0;
    charSpacing_ = charSpacing;
    lineSpacing_ = lineSpacing;
    setFont(size, size * decoration_.borderRatio);
    const float text[4] = {color.r, color.g, color.b, color.a};
    const float back[4] = {shadow.r, shadow.g, shadow.b, shadow.a};
    setColors(text, back);

    // Effects are attached to parts, so they are loaded only in parts mode and when there is
    // something to draw to.
    if (!partsMode || !target_ || !file->hasSection("Preset")) {
        return;
    }
    const System::IniFile::SectionRef preset = file->getSection("Preset");
    if (preset.findValue("target").text != "all") {
        return;
    }
    auto list = std::make_shared<EffectList>();
    const auto& create = mediaHooks().createPartEffect;
    // Numbers start at 2 and end at the first gap: with Effect.2, Effect.3 and Effect.5 the last
    // is not read.
    for (int number = 2; file->hasSection("Effect." + std::to_string(number)); ++number) {
        const std::string sectionName = "Effect." + std::to_string(number);
        if (!create) {
            file->getNumberedSection("Effect", number).getValue("effect.name");
            continue;
        }
        if (auto effect = create(*file, sectionName)) {
            list->push_back(std::move(effect));
        }
    }
    // The list is shared: the parts added from here on point to this same list, and a later preset
    // replaces the pointer without touching theirs.
    effects_ = std::move(list);
}

bool TextDraw::parseSizeTag()
{
    const TextTag::Match m = TextTag::matchSize(cursor_, nextStop_);
    if (!m) {
        return false;
    }
    // An empty size goes back to baseSize_, the object's size or, inside a ruby, the ruby's. From
    // a current size of 40, "*1.5" gives 60, "+10" gives 50, "-10" gives 30 and "24" gives 24.
    float size = baseSize_;
    if (m.has(1)) {
        const std::u16string_view value = m.group(cursor_, 1);
        if (value[0] == u'*') {
            size = fontSize_ * readNumber<float>(value.substr(1));
        } else if (value[0] == u'+') {
            size = fontSize_ + readNumber<float>(value.substr(1));
        } else if (value[0] == u'-') {
            size = fontSize_ - readNumber<float>(value.substr(1));
        } else {
            size = readNumber<float>(value);
        }
        size = std::clamp(size, 1.0f, 1000.0f);
    }
    const std::u16string_view name = m.group(cursor_, 2);
    bool bold = bold_;
    bool italic = italic_;
    bool strike = strike_;
    if (m.has(3)) {
        readFlags(m.group(cursor_, 3), bold, italic, strike);
    }
    // A stated border is capped at the font size; otherwise it follows the decoration's ratio.
    const float border = m.has(4) ? std::min(size, readNumber<float>(m.group(cursor_, 4)))
                                  : size * decoration_.borderRatio;
    // The name and flags apply to this face only. They are not stored, so the next font tag or the
    // end of a ruby returns to the stored ones.
    setFontFace(name.empty() ? fontNameNow_ : std::u16string(name), size, border, bold, italic, strike);
    cursor_ += m.length;
    return true;
}

bool TextDraw::parsePositionTag()
{
    const TextTag::Match m = TextTag::matchPosition(cursor_);
    if (!m) {
        return false;
    }
    float* coordinates[3] = {&penX_, &penY_, &penZ_};
    float* sums[3] = {&relativeX_, &relativeY_, &relativeZ_};
    // A tag without values takes back the relative moves made so far: after "+10" and "+5" on one
    // axis it subtracts 15.
    if (!m.has(1) && !m.has(2) && !m.has(3)) {
        for (int i = 0; i < 3; ++i) {
            *coordinates[i] -= *sums[i];
            *sums[i] = 0.0f;
        }
    } else {
        // The values are read before anything moves, so an unreadable one leaves all three axes
        // where they were.
        float values[3] = {};
        for (int i = 0; i < 3; ++i) {
            if (m.has(i + 1)) {
                values[i] = readNumber<float>(m.group(cursor_, i + 1));
            }
        }
        for (int i = 0; i < 3; ++i) {
            if (!m.has(i + 1)) {
                continue;
            }
            // A signed value moves the pen and is added to the sum that an empty tag takes back;
            // an absolute one sets the pen and clears the sum of its axis.
            if (signedValue(m.group(cursor_, i + 1))) {
                *coordinates[i] += values[i];
                *sums[i] += values[i];
            } else {
                *coordinates[i] = values[i];
                *sums[i] = 0.0f;
            }
        }
    }
    cursor_ += m.length;
    return true;
}

bool TextDraw::parseRubyTag()
{
    const TextTag::Match m = TextTag::matchRuby(cursor_);
    if (!m) {
        return false;
    }
    // Without a number the ruby has half the current font size. The second group asks for the line
    // to grow to make room for it.
    const float scale = m.has(1) ? readNumber<float>(m.group(cursor_, 1)) : 0.5f;
    cursor_ += m.length;
    beginRuby(scale, m.has(2));
    return true;
}

bool TextDraw::parseSlashTag()
{
    // The closing tag starts a new segment even when no ruby is open, so it can also mark where
    // the base text of the next ruby begins.
    if (cursor_[0] == u'/' && cursor_[1] == u'>') {
        endRuby();
        segmentX_ = penX_;
        segmentY_ = penY_;
        relativeX_ = relativeY_ = relativeZ_ = 0.0f;
        cursor_ += 2;
        return true;
    }
    const TextTag::Match m = TextTag::matchComment(cursor_);
    if (!m) {
        return false;
    }
    cursor_ += m.length;
    return true;
}

// Sets the scale or rotation of the following glyphs. These affect how a glyph is drawn but not
// its advance, so neighbours keep their distance.
bool TextDraw::parseTransformTag()
{
    const TextTag::Match m = TextTag::matchTransform(cursor_);
    if (!m) {
        return false;
    }
    const std::u16string_view value = m.group(cursor_, 2);
    const bool has = m.has(2);
    const float n = has ? readNumber<float>(value) : 0.0f;
    switch (cursor_[1]) {
    case u'w':
        scaleW_ = has ? std::max(n, 0.0f) : 1.0f;
        break;
    case u'h':
        scaleH_ = has ? std::max(n, 0.0f) : 1.0f;
        break;
    default:
        // A signed angle adds to the current one: at 30, "+15" gives 45 and "15" gives 15.
        rotation_ = !has ? 0.0f : signedValue(value) ? rotation_ + n : n;
        break;
    }
    cursor_ += m.length;
    return true;
}

// A tag without a value returns to the object's spacing. Negative values are kept and pull
// characters or lines together.
bool TextDraw::parseSpacingTag()
{
    const TextTag::Match m = TextTag::matchSpacing(cursor_);
    if (!m) {
        return false;
    }
    const bool has = m.has(2);
    const float n = has ? readNumber<float>(m.group(cursor_, 2)) : 0.0f;
    if (cursor_[1] == u'w') {
        charSpacing_ = has ? n : charSpacing0_;
    } else {
        lineSpacing_ = has ? n : lineSpacing0_;
    }
    cursor_ += m.length;
    return true;
}

bool TextDraw::parseSpeedTag()
{
    const TextTag::Match m = TextTag::matchSpeed(cursor_);
    if (!m) {
        return false;
    }
    speed_ = m.has(1) ? readNumber<double>(m.group(cursor_, 1)) : speed0_;
    // The speed is in characters per second, so 5 gives 0.2 seconds each. Zero or less means no
    // delay.
    secondsPerChar_ = speed_ > 0.0 ? 1.0 / speed_ : 0.0;
    cursor_ += m.length;
    return true;
}

// A starred value counts per character since the last such wait: "*0.1" after 12 characters adds
// 1.2 seconds and restarts the count. A plain value adds its seconds and leaves the count.
void TextDraw::wait(std::u16string_view value)
{
    if (value[0] == u'*') {
        displayTime += charsSinceWait_ * readNumber<double>(value.substr(1));
        charsSinceWait_ = 0;
    } else {
        displayTime += readNumber<double>(value);
    }
}

bool TextDraw::parseWaitTag()
{
    const TextTag::Match m = TextTag::matchWait(cursor_);
    if (!m) {
        return false;
    }
    wait(m.group(cursor_, 1));
    cursor_ += m.length;
    return true;
}

bool TextDraw::parseClearTag()
{
    const TextTag::Match m = TextTag::matchClear(cursor_);
    if (!m) {
        return false;
    }
    if (m.has(1)) {
        wait(m.group(cursor_, 1));
    }
    cursor_ += m.length;
    charsSinceWait_ = 0;
    // If the clear has happened by time_, the characters before it are no longer drawn. The number
    // is kept from the measuring pass, so a drawing pass can skip them before it reaches this tag.
    if (time_ >= displayTime) {
        clearedCount_ = std::max(clearedCount_, count);
    }
    // endLine advances lineIndex, which startLine needs to find the record of the next line. Only
    // the axis across the lines is reset here; startLine sets the other.
    endLine();
    if (vertical_) {
        penX_ = measuring() ? 0.0f : contentWidth;
    } else {
        penY_ = 0.0f;
    }
    startLine();
    // Atlas rows begin again at the top, so the atlas is as high as the tallest stretch between
    // clears, not as their sum.
    rowY_ = 0.0f;
    // A line break right after the tag is swallowed, or the cleared text would begin with an empty
    // line.
    if (*cursor_ == u'\n') {
        ++cursor_;
    }
    return true;
}

// Returns true at a line break and false at the end of the text, which tells layoutLines whether
// another line follows.
bool TextDraw::layoutLine()
{
    startLine();
    constexpr std::uint32_t kLookInterval = 256;
    for (;;) {
        // The callback gets a turn once in 256 steps; the counter runs on across lines, so many
        // short lines reach it as well.
        if (look != nullptr && ++sinceLook_ % kLookInterval == 0) {
            look();
        }
        const char16_t unit = *cursor_;
        if (unit == 0) {
            return false;
        }
        ++cursor_;
        if (unit == u'\n') {
            return true;
        }
        if (unit == u'<' && parseTag()) {
            continue;
        }
        // Control characters such as tab and carriage return take no space and no display time.
        if (unit < 0x20) {
            continue;
        }
        std::uint32_t codePoint = unit;
        // At the end of the text the next unit is the terminating zero, which fails the range
        // test, so nothing beyond it is read.
        if (unit >= 0xD800 && unit < 0xDC00 && *cursor_ >= 0xDC00 && *cursor_ < 0xE000) {
            codePoint = (unit - 0xD800u) * 1024u + (*cursor_ - 0xDC00u) + 0x10000u;
            ++cursor_;
        }
        readCharacter(codePoint);
    }
}

void TextDraw::readCharacter(std::uint32_t codePoint)
{
    // The spacing goes in front of each character but the first, so a line does not end in a gap
    // that would count in its width.
    if (!atLineStart_) {
        along(penX_, penY_) += charSpacing_;
    }
    // Hidden characters are loaded and advanced too. The text therefore does not shift as more of
    // it appears, and the measured sizes hold for any time.
    loadGlyph(codePoint);
    if (count >= clearedCount_ && time_ >= displayTime && target_) {
        if (partsMode) {
            addPart();
        } else {
            // The overhangs shift the picture so that ink left of or above the content still lands
            // inside the image.
            drawGlyph(penX_ + overLeft, penY_ + overTop);
        }
    }
    along(penX_, penY_) += vertical_ ? glyph_.advanceHeight : glyph_.advanceWidth;
    // The font with the greatest line height decides the height and the baseline of the line.
    if (font_.lineHeight > lineHeight_) {
        lineHeight_ = font_.lineHeight;
        lineAscent_ = font_.baseline;
    }
    atLineStart_ = false;
    // Added after drawing, so the first character is due at time 0.
    displayTime += secondsPerChar_;
    ++count;
    ++charsSinceWait_;
}

void TextDraw::endLine()
{
    // Only a line without a record is added; later passes leave the records as measured. The pen's
    // position along the line is its width because a measured line starts at 0.
    if (static_cast<std::size_t>(lineIndex) >= lines.size()) {
        if (lineHeight_ <= 0.0f) {
            lineHeight_ = font_.lineHeight;
            lineAscent_ = font_.baseline;
        }
        lines.push_back({lineHeight_, lineAscent_, along(penX_, penY_), lineMin_, lineMax_});
        lineMin_ = lineMax_ = 0.0f;
    }
    ++lineIndex;
    // A line fills one atlas row. The width is that of the widest row, and the height grows by the
    // tallest cell of each.
    atlasWidth_ = std::max(atlasWidth_, rowX_);
    rowY_ += rowHeight_;
    atlasHeight_ = std::max(atlasHeight_, rowY_);
}

// The line spacing moves the pen but not the content size, so none follows the last line: two
// lines of 50 with spacing 10 give 110. When measuring vertical text the columns lie left of 0,
// which is why the width is the negated left edge.
void TextDraw::advanceLine()
{
    if (vertical_) {
        const float left = penX_ - lineHeight_;
        contentWidth = std::max(contentWidth, -left);
        contentHeight = std::max(contentHeight, penY_);
        penX_ = left - lineSpacing_;
    } else {
        const float bottom = penY_ + lineHeight_;
        contentHeight = std::max(contentHeight, bottom);
        contentWidth = std::max(contentWidth, penX_);
        penY_ = bottom + lineSpacing_;
    }
}

// Finds how far ink reaches outside the content on each side. Along the line the extents are first
// moved by the alignment: content 200, width 120 at 0.5 gives an offset of 40, so an extent from
// -45 to 165 covers -5 to 205 and overhangs by 5 at both ends.
void TextDraw::computeOverhangs()
{
    const float alongSize = vertical_ ? contentHeight : contentWidth;
    float& before = vertical_ ? overTop : overLeft;
    float& after = vertical_ ? overBottom : overRight;
    for (const LineRecord& line : lines) {
        const float offset = (alongSize - line.width) * lineAlign_;
        if (offset + line.minExtent < 0.0f) {
            before = std::max(before, -(offset + line.minExtent));
        }
        if (offset + line.maxExtent > alongSize) {
            after = std::max(after, offset + line.maxExtent - alongSize);
        }
    }
    if (vertical_) {
        // Measured columns fill the range from -contentWidth to 0, so these are the edges to
        // compare with.
        if (crossMin_ < -contentWidth) {
            overLeft = std::max(overLeft, -crossMin_ - contentWidth);
        }
        if (crossMax_ > 0.0f) {
            overRight = std::max(overRight, crossMax_);
        }
    } else {
        if (crossMin_ < 0.0f) {
            overTop = std::max(overTop, -crossMin_);
        }
        if (crossMax_ > contentHeight) {
            overBottom = std::max(overBottom, crossMax_ - contentHeight);
        }
    }
}

void TextDraw::loadGlyph(std::uint32_t codePoint)
{
    const bool measure = measuring();
    if (!vertical_) {
        font_.setGlyph(codePoint, glyph_);
        // The pen is at the top of the line; adding the line's ascent brings the glyph down to the
        // common baseline. Vertical text shifts left from the right edge of the column in the same
        // way.
        glyph_.offsetY += lineAscent_;
        if (measure) {
            // The ink box is the advance box less the bearings, grown by the margins. A negative
            // bearing reaches outside: pen 100, bearing -3 and margin 4 give 93.
            lineMin_ = std::min(lineMin_, penX_ + glyph_.leftBearing - innerMargin_);
            lineMax_ = std::max(lineMax_, penX_ + glyph_.advanceWidth - glyph_.rightBearing + outerMargin_);
            crossMin_ = std::min(crossMin_, penY_ + glyph_.topBearing - innerMargin_);
            crossMax_ = std::max(crossMax_, penY_ + font_.lineHeight - glyph_.bottomBearing + outerMargin_);
        }
    } else {
        font_.setGlyphVertical(codePoint, glyph_);
        glyph_.offsetX -= lineAscent_;
        if (measure) {
            lineMin_ = std::min(lineMin_, penY_ + glyph_.topBearing - innerMargin_);
            lineMax_ = std::max(lineMax_, penY_ + glyph_.advanceHeight - glyph_.bottomBearing + outerMargin_);
            crossMin_ = std::min(crossMin_, penX_ - font_.lineHeight + glyph_.leftBearing - innerMargin_);
            crossMax_ = std::max(crossMax_, penX_ - glyph_.rightBearing + outerMargin_);
        }
    }
    // A cell covers the line height and the advance with room for ink, border and shadow. Rounding
    // up to whole pixels lets drawParts copy it as an exact region.
    const float m = innerMargin_ + outerMargin_;
    if (!vertical_) {
        cellWidth_ = std::ceil(glyph_.advanceWidth + glyph_.overLeft + glyph_.overRight + m);
        cellHeight_ = std::ceil(font_.lineHeight + glyph_.overTop + glyph_.overBottom + m);
    } else {
        cellWidth_ = std::ceil(font_.lineHeight + glyph_.overLeft + glyph_.overRight + m);
        cellHeight_ = std::ceil(glyph_.advanceHeight + glyph_.overTop + glyph_.overBottom + m);
    }
    cellX_ = std::ceil(rowX_);
    cellY_ = std::ceil(rowY_);
    rowX_ += cellWidth_;
    rowHeight_ = std::max(rowHeight_, cellHeight_);
}

void TextDraw::drawGlyph(float x, float y)
{
    const float originX = x + glyph_.offsetX;
    const float originY = y + glyph_.offsetY;
    // A glyph with colours of its own is finished here and gets no border, shadow or strike line.
    if (drawColorGlyph(originX, originY)) {
        return;
    }
    Platform::Draw::PathGeometry outline;
    font_.getGlyphFace().getOutline(glyph_.index, fontSize_, outline);

    Platform::Draw::Matrix3x2 matrix;
    const Platform::Draw::Matrix3x2* transform = nullptr;
    // In parts mode the glyph is drawn upright at its normal size, since addPart stores depth,
    // scale and rotation in the part.
    if (!partsMode && (penZ_ != 0.0f || rotation_ != 0.0f || scaleW_ != 1.0f || scaleH_ != 1.0f)) {
        float a = glyph_.overLeft + innerMargin_;
        float b = glyph_.overTop + outerMargin_;
        const float c = font_.baseline - lineAscent_;
        if (vertical_) {
            a += c + lineHeight_;
        } else {
            b += c;
        }
        // The outline's coordinates start at its origin, so the cell's centre is expressed
        // relative to that. Rotation and scale then turn about the same point as the centre
        // addPart stores.
        const float centreX = cellWidth_ / 2.0f - a - glyph_.offsetX;
        const float centreY = cellHeight_ / 2.0f - b - glyph_.offsetY;
        // Depth works as perspective: z 0 gives 1 and z 1024 gives 0.5. The floor of 51.2 keeps
        // the divisor positive and limits the enlargement to 20.
        const float s = 1024.0f / std::max(penZ_ + 1024.0f, 51.2f);
        matrix = glyphMatrix(rotation_, s * scaleW_, s * scaleH_, centreX, centreY);
        transform = &matrix;
    }
    // The shadow goes first so that the text covers it. With a shadow the border takes the text
    // colour; without one the shadow brush is free to colour the border.
    if (shadowOffset_ > 0.0f) {
        target_->drawGeometry(&outline, shadowBrush_.get(), originX + shadowOffset_, originY + shadowOffset_,
                              shadowBrush_.get(), borderWidth_, strokeStyle_, transform);
    }
    target_->drawGeometry(&outline, textBrush_.get(), originX, originY,
                          shadowOffset_ > 0.0f ? textBrush_.get() : shadowBrush_.get(), borderWidth_, strokeStyle_,
                          transform);

    if (font_.strikethroughThickness > 0.0f && !partsMode) {
        float position;
        float start;
        float end;
        if (!vertical_) {
            position = originY - font_.strikethroughPosition;
            start = originX;
            end = originX + glyph_.advanceWidth;
        } else {
            position = originX - glyph_.offsetX - lineHeight_ / 2.0f;
            start = originY - glyph_.offsetY;
            end = start + glyph_.advanceHeight;
        }
        // Neighbouring characters with the same line position and thickness extend one pending
        // line, which is drawn once as a whole. Any difference flushes the old line and starts a
        // new one.
        if (strikePending_ && strikePosition_ == position && strikeThickness_ == font_.strikethroughThickness) {
            strikeStart_ = std::min(strikeStart_, start);
            strikeEnd_ = std::max(strikeEnd_, end);
        } else {
            flushStrikeLine();
            strikePosition_ = position;
            strikeThickness_ = font_.strikethroughThickness;
            strikeStart_ = start;
            strikeEnd_ = end;
            strikePending_ = true;
        }
    }
}

// Tries colour layers first, then a colour bitmap. Returns false when the face has neither, and
// drawGlyph goes on with the plain outline.
bool TextDraw::drawColorGlyph(float x, float y)
{
    const Platform::Text::Glyph::GlyphFace& face = font_.getGlyphFace();
    std::vector<Platform::Text::Glyph::ColorLayer> layers;
    if (face.getColorLayers(glyph_.index, layers)) {
        for (const Platform::Text::Glyph::ColorLayer& layer : layers) {
            Platform::Draw::PathGeometry outline;
            face.getOutline(layer.glyph, fontSize_, outline);
            // A layer may ask for the text colour instead of its own, so parts of such a glyph
            // follow colour tags.
            const Platform::Draw::SolidColorBrush brush(layer.textColor ? toColor(color_, 1.0f) : layer.color);
            target_->drawGeometry(&outline, &brush, x, y, nullptr, 0.0f, nullptr, nullptr);
        }
        return true;
    }
    Platform::Text::Glyph::ColorImage image;
    if (!face.getColorImage(glyph_.index, fontSize_, image)) {
        return false;
    }
    const Platform::Draw::RectF rect{image.rect.left + x, image.rect.top + y, image.rect.right + x,
                                     image.rect.bottom + y};
    target_->getTarget()->drawBitmap(*image.bitmap, rect, 1.0f, Platform::Draw::Interpolation::Linear);
    return true;
}

// Uses the brushes, border and shadow current at the call, so it must run before any of them
// changes. Without a target or a pending line it does nothing.
void TextDraw::flushStrikeLine()
{
    if (!strikePending_ || !target_) {
        return;
    }
    const float b = borderWidth_;
    // The ends are pulled in by half the border to allow for the wider stroke.
    const float start = strikeStart_ + b / 2.0f;
    const float end = strikeEnd_ - b / 2.0f;
    Platform::Draw::PointF p0;
    Platform::Draw::PointF p1;
    if (!vertical_) {
        // The stored position is the upper edge for horizontal text, so half the thickness is
        // added to reach the centre. For vertical text it is already the middle of the column.
        p0 = {start, strikePosition_ + strikeThickness_ / 2.0f};
        p1 = {end, strikePosition_ + strikeThickness_ / 2.0f};
    } else {
        p0 = {strikePosition_, start};
        p1 = {strikePosition_, end};
    }
    Platform::Draw::Surface& surface = *target_->getTarget();
    if (shadowOffset_ > 0.0f) {
        surface.drawLine({p0.x + shadowOffset_, p0.y + shadowOffset_}, {p1.x + shadowOffset_, p1.y + shadowOffset_},
                         *shadowBrush_, strikeThickness_ + b, strokeStyle_);
    }
    if (b > 0.0f) {
        // The border is a wider line beneath: thickness 3 and border 6 draw 9, leaving 3 visible
        // on each side.
        surface.drawLine(p0, p1, *shadowBrush_, strikeThickness_ + b, strokeStyle_);
    }
    surface.drawLine(p0, p1, *textBrush_, strikeThickness_, strokeStyle_);
    strikePending_ = false;
}

void TextDraw::addPart()
{
    // a and b lead from the cell's corner to the pen and must match those in drawGlyph, or the
    // part would sit beside its place in the text.
    float a = glyph_.overLeft + innerMargin_;
    float b = glyph_.overTop + outerMargin_;
    const float c = font_.baseline - lineAscent_;
    if (vertical_) {
        a += c + lineHeight_;
    } else {
        b += c;
    }
    PartsObject part;
    part.index = count;
    part.time = static_cast<float>(displayTime);
    part.cellX = static_cast<std::int32_t>(cellX_);
    part.cellY = static_cast<std::int32_t>(cellY_);
    part.cellWidth = static_cast<std::int32_t>(cellWidth_);
    part.cellHeight = static_cast<std::int32_t>(cellHeight_);
    // The part is placed by its cell's centre: width 50, pen 100 and a 4 give 25 + 100 - 4 = 121.
    part.x = cellWidth_ / 2.0f + penX_ - a;
    part.y = cellHeight_ / 2.0f + penY_ - b;
    part.z = penZ_;
    part.scaleW = scaleW_;
    part.scaleH = scaleH_;
    part.rotation = rotation_;
    part.effects = effects_;
    parts.push_back(std::move(part));
    drawGlyph(cellX_ + a, cellY_ + b);
}

// Moves the pen back over the base text, from the segment start to the pen, and switches to the
// small font; endRuby undoes this. A ruby tag inside an open ruby is ignored, because there is one
// set of saved values.
void TextDraw::beginRuby(float scale, bool extendsLine)
{
    if (inRuby_) {
        return;
    }
    inRuby_ = true;
    rubyExtends_ = extendsLine;
    rubySavedX_ = penX_;
    rubySavedY_ = penY_;
    rubySavedSize_ = fontSize_;
    rubySavedHeight_ = lineHeight_;
    rubySavedAscent_ = lineAscent_;
    rubyBaseWidth_ = along(penX_, penY_) - along(segmentX_, segmentY_);
    // Taken before setFont below replaces the base font whose baseline it needs.
    const float d = rubySavedAscent_ - font_.baseline;
    rubySavedMax_ = lineMax_;
    penX_ = segmentX_;
    penY_ = segmentY_;
    // Inside the ruby an empty size tag returns to this size.
    baseSize_ = fontSize_ * scale;
    setFont(baseSize_, baseSize_ * decoration_.borderRatio);
    // A recorded ruby is placed at its final position at once, centred by its offset.
    if (rubyIndex_ < rubies.size()) {
        const RubyRecord& ruby = rubies[rubyIndex_];
        lineHeight_ = ruby.lineHeight;
        lineAscent_ = ruby.lineAscent;
        if (!vertical_) {
            penX_ = segmentX_ + ruby.offset;
            penY_ = segmentY_ - (ruby.lineAscent - d);
        } else {
            penY_ = segmentY_ + ruby.offset;
            penX_ = segmentX_ + (ruby.lineHeight - d);
        }
    } else {
        lineHeight_ = 0.0f;
        lineAscent_ = 0.0f;
        // While measuring, a ruby that does not enlarge the line is lifted above it so that it
        // counts as overhang. One that does is handled in endRuby.
        if (!extendsLine) {
            if (!vertical_) {
                penY_ -= font_.baseline;
            } else {
                penX_ += font_.lineHeight;
            }
        }
    }
    rubyStartX_ = penX_;
    rubyStartY_ = penY_;
    atLineStart_ = true;
}

void TextDraw::endRuby()
{
    if (!inRuby_) {
        return;
    }
    inRuby_ = false;
    const bool measure = rubyIndex_ >= rubies.size();
    if (measure) {
        const float width = along(penX_, penY_) - along(rubyStartX_, rubyStartY_);
        // Centres the ruby on its base: base 80 and ruby 50 give 15, while ruby 100 gives -10.
        const float offset = (rubyBaseWidth_ - width) / 2.0f;
        rubies.push_back({lineHeight_, lineAscent_, width, offset});
        // A wider ruby sticks out at both ends. It was measured from the segment start without the
        // offset, so lineMax_ is rebuilt from the saved value: from start 0 the example covers -10
        // to 90.
        if (offset < 0.0f) {
            const float start = along(rubyStartX_, rubyStartY_) + offset;
            lineMax_ = std::max(rubySavedMax_, start + width);
            lineMin_ = std::min(lineMin_, start);
        }
    }
    // The pen returns to the end of the base text, so a ruby takes no room along the line.
    penX_ = rubySavedX_;
    penY_ = rubySavedY_;
    baseSize_ = size_;
    setFont(rubySavedSize_, rubySavedSize_ * decoration_.borderRatio);
    lineHeight_ = rubySavedHeight_;
    lineAscent_ = rubySavedAscent_;
    atLineStart_ = false;
    // Only the measuring pass enlarges the line, as later ones read the height from its record. A
    // ruby ascent of 20 over a font with height 50 and baseline 40 gives height 70 and ascent 60.
    if (rubyExtends_ && measure) {
        const RubyRecord& ruby = rubies[rubyIndex_];
        const float v = vertical_ ? ruby.lineHeight : ruby.lineAscent;
        if (v + font_.lineHeight > lineHeight_) {
            lineHeight_ = v + font_.lineHeight;
            lineAscent_ = v + font_.baseline;
        }
    }
    // Rubies are matched to their records by order alone, so passes must meet them in the same
    // sequence.
    ++rubyIndex_;
}

void TextDraw::drawToBuffer(ResourceBuffer& texture)
{
    // The count comes from an earlier layout, so one must have run before this call.
    if (count == 0) {
        return;
    }
    RenderTargetDirect3D& surface = texture.getSurface();
    // Clears target_ even when the layout raises, so the object keeps no pointer to the texture's
    // surface after the call.
    struct ClearTarget {
        RenderTargetDirect3D*& target;
        ~ClearTarget() { target = nullptr; }
    } clearTarget{target_};
    const RenderTargetDirect3D::DrawScope scope(surface);
    layout(&surface);
}

// Cuts each part out of the atlas into an image of its own and hands that image over to the
// callback.
void TextDraw::drawParts(const ResourceBuffer& atlas, PartsCallback callback)
{
    for (const PartsObject& part : parts) {
        // A cell that does not fit into the given atlas is skipped. The sums are made in 64 bits
        // so that they cannot overflow.
        if (std::int64_t(part.cellX) + part.cellWidth > std::int64_t(atlas.width)
            || std::int64_t(part.cellY) + part.cellHeight > std::int64_t(atlas.height)) {
            continue;
        }
        auto image = std::make_unique<ResourceBuffer>(static_cast<std::uint32_t>(part.cellWidth),
                                                      static_cast<std::uint32_t>(part.cellHeight));
        image->copyFromRegion(atlas, part.cellX, part.cellY, static_cast<std::uint32_t>(part.cellWidth),
                              static_cast<std::uint32_t>(part.cellHeight));
        callback(std::move(image), part);
    }
    callback = nullptr;
}

// The values are those of the last measuring pass and are zero or stale before it.
TextDraw::Metrics TextDraw::getMetrics() const
{
    return {contentWidth, contentHeight, overLeft, overTop, overRight, overBottom};
}

// Rounded up so that the last column of cells fits; the height does the same for the last row.
std::int32_t TextDraw::getAtlasWidth() const
{
    return static_cast<std::int32_t>(std::ceil(atlasWidth_));
}

std::int32_t TextDraw::getAtlasHeight() const
{
    return static_cast<std::int32_t>(std::ceil(atlasHeight_));
}

std::unique_ptr<ResourceBuffer> TextDraw::PartsObject::applyEffects(Render::RenderVideoTargetObject& object,
                                                                    std::unique_ptr<ResourceBuffer> image,
                                                                    Render::RenderVideoTargetObject* parent) const
{
    static const EffectList none;
    const auto& apply = mediaHooks().applyTextPartEffects;
    if (!apply) {
        return image;
    }
    // The hook gets an empty list for a part without effects, so it has no null to handle. The
    // image is handed over and the result replaces it.
    return apply(object, effects ? *effects : none, std::move(image), parent);
}

// The rows hold the anchor in x and y, the line alignment and the vertical flag. Rows 0 to 8 are
// horizontal and 9 to 17 vertical. The line alignment is the anchor along the line plus 0.5, so
// anchor -0.5 gives 0. An index outside the table takes the nearest end.
const TextAlignment& textAlignment(std::int64_t index)
{
    static const std::array<TextAlignment, 18> rows = {{
        {-0.5f, -0.5f, 0.0f, false}, {0.0f, -0.5f, 0.5f, false}, {0.5f, -0.5f, 1.0f, false},
        {-0.5f, 0.0f, 0.0f, false},  {0.0f, 0.0f, 0.5f, false},  {0.5f, 0.0f, 1.0f, false},
        {-0.5f, 0.5f, 0.0f, false},  {0.0f, 0.5f, 0.5f, false},  {0.5f, 0.5f, 1.0f, false},
        {0.5f, -0.5f, 0.0f, true},   {0.5f, 0.0f, 0.5f, true},   {0.5f, 0.5f, 1.0f, true},
        {0.0f, -0.5f, 0.0f, true},   {0.0f, 0.0f, 0.5f, true},   {0.0f, 0.5f, 1.0f, true},
        {-0.5f, -0.5f, 0.0f, true},  {-0.5f, 0.0f, 0.5f, true},  {-0.5f, 0.5f, 1.0f, true},
    }};
    return rows[static_cast<std::size_t>(std::clamp<std::int64_t>(index, 0, 17))];
}

std::u16string toUtf16(const std::wstring& wide)
{
    std::u16string text;
    text.reserve(wide.size());
    for (const wchar_t c : wide) {
        const auto point = static_cast<std::uint32_t>(c);
        if (point >= 0x10000 && point <= 0x10FFFF) {
            text.push_back(static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10)));
            text.push_back(static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF)));
        } else {
            // A value above the Unicode range becomes the replacement character U+FFFD.
            text.push_back(static_cast<char16_t>(point > 0x10FFFF ? 0xFFFD : point));
        }
    }
    return text;
}

TextBox textBox(const TextDraw::Metrics& m, const TextAlignment& align)
{
    TextBox box;
    box.width = static_cast<std::int32_t>(std::ceil(m.width + m.left + m.right));
    box.height = static_cast<std::int32_t>(std::ceil(m.height + m.top + m.bottom));
    const double ax = align.anchorX;
    const double ay = align.anchorY;
    // The anchor's place measured from the image centre, taken on the content without its
    // overhangs. Width 200 with 10 on the left and 4 on the right gives a box of 214; anchor -0.5
    // gives -107 + 10 = -97, the content's left edge, and anchor 0.5 gives 107 - 4 = 103, its
    // right edge.
    box.centreX = box.width * ax + (0.5 - ax) * m.left - (ax + 0.5) * m.right;
    box.centreY = box.height * ay + (0.5 - ay) * m.top - (ay + 0.5) * m.bottom;
    return box;
}

}  // namespace Media
