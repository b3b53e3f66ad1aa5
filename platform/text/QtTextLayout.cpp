/*
 * Lays out unwrapped text with the toolkit's QTextLayout and answers questions about its size, its
 * characters' boxes and its drawing. The setters store values and mark the layout stale; the first
 * query through impl() then splits the source into lines, joins them into a display string and
 * lays that out, a second time when trimming has shortened a line. Callers' positions count
 * wchar_t units of the source, while the toolkit counts UTF-16 units of the display string, so
 * each lookup goes through the offset table and displayCursor. Code here calls impl() before it
 * reads lines or layout through impl_.
 */
#include "platform/text/QtTextLayout.h"

#include "platform/text/QtText.h"
#include "platform/text/TextLayoutDraw.h"

#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace Platform::Text {

namespace {

const QChar kLineSeparator(0x2028);
const QString kEllipsis = QString(QChar(0x2026));

// Fractional: the toolkit's own line height is rounded up to whole pixels.
qreal lineHeight(const QTextLine& line)
{
    return line.ascent() + line.descent() + line.leading();
}

bool isBreak(wchar_t c)
{
    return c == L'\n' || c == L'\r';
}

}  // namespace

// Negative widths count as 0, and the cap at 1.0e9 keeps the conversion to 32 bits in range. A
// width of 100.3 gives 101 + 2 = 103; a width of 0 gives 2.
std::uint32_t displayLength(float width)
{
    const double pixels = std::ceil(std::max(0.0, static_cast<double>(width)));
    return static_cast<std::uint32_t>(std::min(pixels, 1.0e9)) + 2;
}

// The limit applies to each line, and breaks are copied whole: at width 1 the limit is 3, and
// "abcdef\r\nxy" becomes "abc\r\nxy". A text no longer than the limit cannot have a line to cut,
// so it is returned as it is.
std::wstring displayedText(const std::wstring& text, float width)
{
    const std::size_t limit = displayLength(width);
    if (text.size() <= limit) {
        return text;
    }
    std::wstring shown;
    std::size_t start = 0;
    // Equality is let in so that a text ending in a break gets its last, empty line and leaves
    // through the break below.
    while (start <= text.size()) {
        std::size_t end = start;
        while (end < text.size() && !isBreak(text[end])) {
            ++end;
        }
        shown.append(text, start, std::min(end - start, limit));
        if (end == text.size()) {
            break;
        }
        const std::size_t breakLength = text[end] == L'\r' && end + 1 < text.size() && text[end + 1] == L'\n' ? 2 : 1;
        shown.append(text, end, breakLength);
        start = end + breakLength;
    }
    return shown;
}

struct QtTextLayout::Impl {
    // One source line: characters [start, end) and the break after it.
    struct Line {
        // Positions in the source text; breakLength is 0 for the last line, 2 for CR LF and 1 for
        // a lone CR or LF.
        std::uint32_t start = 0;
        std::uint32_t end = 0;
        std::uint32_t breakLength = 0;
        // Characters shown before the sign when the line is trimmed.
        std::uint32_t kept = 0;
        bool trimmed = false;
        // The sign is left out when not even it fits.
        bool sign = false;
        // Longer than a trimmed line can show: only its first characters are laid out.
        bool cut = false;
        // The line's place in the display string in UTF-16 units, the sign included but not the
        // separator after it. displayText sets both, so they belong to the string it built last.
        int displayStart = 0;
        int displayLength = 0;
    };

    QFont font;
    // The source stays untouched by trimming; only the display string made from it is shortened.
    std::wstring text;
    // UTF-16 index of every character of the text, and one past the end.
    std::vector<int> offset;
    float maxWidth = 0.0f;
    float maxHeight = 0.0f;
    bool trimming = false;
    std::vector<Line> lines;
    std::unique_ptr<QTextLayout> layout;
    // Laid out at the first use after a change, not at each change.
    bool built = false;

    void ensureBuilt()
    {
        if (!built) {
            build();
            built = true;
        }
    }

    // Leaves at least one line: an empty text gives one empty line, and a text ending in a break
    // gets an empty line after it. "a\r\nb" gives [0, 1) with a break of 2, then [3, 4) with none.
    void splitLines()
    {
        lines.clear();
        const auto n = static_cast<std::uint32_t>(text.size());
        std::uint32_t start = 0;
        for (std::uint32_t i = 0; i <= n; ++i) {
            if (i == n || isBreak(text[i])) {
                Line line;
                line.start = start;
                line.end = i;
                if (i < n) {
                    line.breakLength = (text[i] == L'\r' && i + 1 < n && text[i + 1] == L'\n') ? 2 : 1;
                }
                line.kept = i - start;
                lines.push_back(line);
                // Must leave here: the last line's break length is 0, so the step below would move
                // i back and the loop would add lines without end.
                if (i == n) {
                    break;
                }
                // Steps over the LF of a CR LF pair, which would otherwise count as a second
                // break.
                i += line.breakLength - 1;
                start = i + 1;
            }
        }
    }

    QString sourceSpan(std::uint32_t from, std::uint32_t to) const
    {
        return QString::fromStdWString(text.substr(from, to - from));
    }

    std::unique_ptr<QTextLayout> layOut(const QString& display) const
    {
        // The constructor takes a device that is not const, though the shared one serves only for
        // measuring.
        auto result = std::make_unique<QTextLayout>(display, font, const_cast<QImage*>(&layoutDevice()));
        // Kept shaped: otherwise every caret lookup and every paint shapes its line again and
        // first works out the whole text's character breaks.
        result->setCacheEnabled(true);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        result->setTextOption(option);
        result->beginLayout();
        qreal y = 0.0;
        for (;;) {
            QTextLine line = result->createLine();
            if (!line.isValid()) {
                break;
            }
            line.setLeadingIncluded(true);
            // With wrapping off, a width far beyond any text leaves only the separators to end a
            // line.
            line.setLineWidth(1.0e7);
            line.setPosition(QPointF(0.0, y));
            // Read after setLineWidth, which fills the line and so settles its ascent and descent.
            // Lines of height 18.4 lie at 0, 18.4 and 36.8.
            y += lineHeight(line);
        }
        result->endLayout();
        return result;
    }

    // Joins the shown part of each source line with line separators and records where each part
    // lies. It needs the offset table and the lines, and must run again before each new layout,
    // since a shortened line moves the display start of those after it.
    QString displayText()
    {
        // One conversion of the whole text, cut by the offsets: the toolkit's conversion of wide
        // strings is slow. Units that are no characters are left to it, line by line.
        QString whole;
        // Surrogate values and values above 0x10FFFF make the whole text take the slower path, as
        // they cannot be written out one by one as below.
        const bool sliced = std::all_of(text.begin(), text.end(), [](wchar_t c) {
            const auto code = static_cast<std::uint32_t>(c);
            return code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        });
        if (sliced) {
            // The last offset is the length of the whole text in UTF-16 units, so the loop below
            // fills the buffer exactly.
            whole.resize(offset.back());
            QChar* out = whole.data();
            for (const wchar_t c : text) {
                const auto code = static_cast<char32_t>(c);
                if (code > 0xFFFF) {
                    *out++ = QChar::highSurrogate(code);
                    *out++ = QChar::lowSurrogate(code);
                } else {
                    *out++ = QChar(static_cast<char16_t>(code));
                }
            }
        }
        QString display;
        display.reserve(whole.size() + static_cast<qsizetype>(lines.size()));
        for (std::size_t i = 0; i < lines.size(); ++i) {
            Line& line = lines[i];
            line.displayStart = static_cast<int>(display.size());
            // A cut line is shortened in the first pass already, a trimmed one in the second;
            // other lines go in whole.
            const std::uint32_t end = line.trimmed || line.cut ? line.start + line.kept : line.end;
            if (sliced) {
                display += QStringView(whole).mid(offset[line.start], offset[end] - offset[line.start]);
            } else {
                display += sourceSpan(line.start, end);
            }
            if (line.trimmed && line.sign) {
                display += kEllipsis;
            }
            line.displayLength = static_cast<int>(display.size()) - line.displayStart;
            if (i + 1 < lines.size()) {
                display += kLineSeparator;
            }
        }
        return display;
    }

    // The order matters: offsets and lines come first, then the cut of overlong lines, then a
    // first layout to measure by. Only if a line turns out too wide is the string rebuilt with
    // signs and laid out again.
    void build()
    {
        offset.assign(text.size() + 1, 0);
        int at = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            offset[i] = at;
            // Characters beyond 0xFFFF take a surrogate pair: one such character followed by "a"
            // gives the offsets 0, 2 and 3.
            at += static_cast<std::uint32_t>(text[i]) > 0xFFFF ? 2 : 1;
        }
        offset[text.size()] = at;
        splitLines();
        if (trimming) {
            const std::uint32_t limit = displayLength(maxWidth);
            for (Line& line : lines) {
                // Cutting before the layout bounds the work: of a line with a million characters
                // at width 100, only 102 are shaped.
                if (line.end - line.start > limit) {
                    line.kept = limit;
                    line.cut = true;
                }
            }
        }
        layout = layOut(displayText());
        if (!trimming) {
            return;
        }
        bool changed = false;
        const qreal signWidth = [&] {
            auto sign = layOut(kEllipsis);
            return sign->lineCount() > 0 ? sign->lineAt(0).horizontalAdvance() : 0.0;
        }();
        for (std::size_t i = 0; i < lines.size() && static_cast<int>(i) < layout->lineCount(); ++i) {
            Line& line = lines[i];
            const QTextLine ql = layout->lineAt(static_cast<int>(i));
            // A cut line is trimmed even if its laid-out part fits, because characters are missing
            // from it.
            if (ql.naturalTextWidth() <= maxWidth && !line.cut) {
                continue;
            }
            // The longest prefix that leaves room for the sign; at least nothing. Each look
            // measures from the line's start, so the search halves rather than steps.
            const auto fits = [&](std::uint32_t k) {
                // The display starts are still those of the first layout, which is the one
                // measured here.
                const int cursor = line.displayStart + (offset[line.start + k] - offset[line.start]);
                return ql.cursorToX(cursor) + signWidth <= maxWidth;
            };
            std::uint32_t kept = 0;
            // The search keeps a prefix known to fit in kept and one ruled out in over. Starting
            // one past the end lets the whole laid-out part be chosen. With 10 characters, over
            // starts at 11 and 5 is tried first, then 8 or 2.
            std::uint32_t over = line.kept + 1;
            while (over - kept > 1) {
                const std::uint32_t middle = kept + (over - kept) / 2;
                if (fits(middle)) {
                    kept = middle;
                } else {
                    over = middle;
                }
            }
            line.kept = kept;
            line.trimmed = true;
            // If the sign is wider than the box, no prefix passed either, so the line is shown
            // empty.
            line.sign = signWidth <= maxWidth;
            changed = true;
        }
        if (changed) {
            layout = layOut(displayText());
        }
    }

    std::size_t lineOf(std::uint32_t position) const
    {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (position < lines[i].end + lines[i].breakLength || i + 1 == lines.size()) {
                return i;
            }
        }
        return 0;
    }

    // Display cursor of a position inside its line (a break maps to the line's end).
    int displayCursor(std::size_t index, std::uint32_t position) const
    {
        const Line& line = lines[index];
        if (position >= line.end) {
            return line.displayStart + line.displayLength;
        }
        const std::uint32_t k = position - line.start;
        // Hidden characters all map to the place where the sign starts. If 4 of 10 plain
        // characters are kept at the start of the display, positions 4 to 9 give cursor 4 and
        // position 10 gives 5, behind the sign.
        if (line.trimmed && k >= line.kept) {
            return line.displayStart + (offset[line.start + line.kept] - offset[line.start]);
        }
        return line.displayStart + (offset[position] - offset[line.start]);
    }

    QTextLine qtLine(std::size_t index) const
    {
        return layout->lineAt(static_cast<int>(std::min<std::size_t>(index, layout->lineCount() - 1)));
    }

    // The position must not lie before the line's start, since the distance to it is unsigned.
    // Hidden characters, breaks and the end of the text get a box without width; at the end of the
    // text the length is 0 too.
    HitTestMetrics box(std::size_t index, std::uint32_t position) const
    {
        const Line& line = lines[index];
        const QTextLine ql = qtLine(index);
        HitTestMetrics metrics;
        metrics.textPosition = position;
        const int cursor = displayCursor(index, position);
        const qreal left = ql.cursorToX(cursor);
        qreal right = left;
        if (position < line.end) {
            metrics.length = 1;
            metrics.isText = true;
            metrics.isTrimmed = line.trimmed && position - line.start >= line.kept;
            if (!metrics.isTrimmed) {
                right = ql.cursorToX(displayCursor(index, position + 1 < line.end ? position + 1 : line.end));
            }
        } else if (position < line.end + line.breakLength) {
            metrics.length = line.breakLength;
        }
        metrics.left = static_cast<float>(left);
        metrics.width = static_cast<float>(right - left);
        metrics.top = static_cast<float>(ql.y());
        metrics.height = static_cast<float>(lineHeight(ql));
        return metrics;
    }
};

// The font is copied, so the layout does not need the format after construction. Nothing is laid
// out yet.
QtTextLayout::QtTextLayout(const QtTextFormat& format, std::wstring text, float maxWidth, float maxHeight)
    : impl_(std::make_unique<Impl>())
{
    impl_->font = format.impl().font;
    impl_->text = std::move(text);
    impl_->maxWidth = maxWidth;
    impl_->maxHeight = maxHeight;
}

QtTextLayout::~QtTextLayout() = default;

// Only whether a sign is given counts: the ellipsis is set in the layout's own font, and the
// pointer is not kept.
void QtTextLayout::setTrimming(const TrimmingSign* sign)
{
    impl_->trimming = sign != nullptr;
    impl_->built = false;
}

void QtTextLayout::setMaxWidth(float maxWidth)
{
    impl_->maxWidth = maxWidth;
    impl_->built = false;
}

// Builds when something has changed, even though the method is const. The toolkit layout reached
// through the result is replaced by a later build, so references to it should not outlive a setter
// call.
const QtTextLayout::Impl& QtTextLayout::impl() const
{
    impl_->ensureBuilt();
    return *impl_;
}

float QtTextLayout::getMaxWidth() const
{
    return impl_->maxWidth;
}

const std::wstring& QtTextLayout::getText() const
{
    return impl_->text;
}

// Each break comes out as one line feed, so CR LF shrinks to one character and positions here need
// not match those of getText.
std::wstring QtTextLayout::getShownText() const
{
    QString shown = impl().layout->text();
    shown.replace(kLineSeparator, QLatin1Char('\n'));
    return shown.toStdWString();
}

// Width is the widest line and height the sum of all lines, both measured after trimming; the
// layout sizes repeat what the caller set.
TextMetrics QtTextLayout::getMetrics() const
{
    TextMetrics metrics;
    metrics.layoutWidth = impl_->maxWidth;
    metrics.layoutHeight = impl_->maxHeight;
    const QTextLayout& layout = *impl().layout;
    metrics.lineCount = static_cast<std::uint32_t>(layout.lineCount());
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        metrics.width = std::max(metrics.width, static_cast<float>(line.naturalTextWidth()));
        metrics.widthIncludingTrailingWhitespace =
            std::max(metrics.widthIncludingTrailingWhitespace, static_cast<float>(line.horizontalAdvance()));
        metrics.height += static_cast<float>(lineHeight(line));
    }
    return metrics;
}

HitTestMetrics QtTextLayout::hitTestTextPosition(std::uint32_t position, bool trailing, float& x, float& y) const
{
    // Positions past the text are taken as its end, which gives the right edge of the last line.
    position = std::min<std::uint32_t>(position, static_cast<std::uint32_t>(impl_->text.size()));
    const std::size_t index = impl().lineOf(position);
    HitTestMetrics metrics = impl_->box(index, position);
    x = trailing ? metrics.left + metrics.width : metrics.left;
    y = metrics.top;
    return metrics;
}

HitTestMetrics QtTextLayout::hitTestPoint(float x, float y, bool& isTrailingHit, bool& isInside) const
{
    const QTextLayout& layout = *impl().layout;
    // splitLines leaves at least one line, so this cannot wrap. A point below the text keeps this
    // last line, with insideY false.
    std::size_t index = impl_->lines.size() - 1;
    bool insideY = false;
    if (y < 0.0f) {
        index = 0;
    } else {
        for (std::size_t i = 0; i < impl_->lines.size(); ++i) {
            const QTextLine line = impl_->qtLine(i);
            if (y < line.y() + lineHeight(line)) {
                index = i;
                insideY = static_cast<int>(i) < layout.lineCount();
                break;
            }
        }
    }
    const Impl::Line& line = impl_->lines[index];
    isTrailingHit = false;
    isInside = false;
    // No character to hit: the box is that of the break or of the text's end, and both flags stay
    // false.
    if (line.end == line.start) {
        return impl_->box(index, line.start);
    }
    // Walk the characters; lines are short and left to right.
    std::uint32_t hit = line.end - 1;
    // A point right of all boxes keeps the last character. Hidden characters have no width and lie
    // left of the sign, so a point on the sign also gives the line's last character, as a trailing
    // hit.
    for (std::uint32_t p = line.start; p < line.end; ++p) {
        const HitTestMetrics metrics = impl_->box(index, p);
        if (x < metrics.left + metrics.width) {
            hit = p;
            break;
        }
    }
    if (x < 0.0f) {
        hit = line.start;
    }
    const HitTestMetrics metrics = impl_->box(index, hit);
    // The right half counts as trailing: for a box 10 wide at 20, x = 24 is leading and x = 25
    // trailing.
    isTrailingHit = x >= metrics.left + metrics.width * 0.5f;
    const float lineRight = static_cast<float>(impl_->qtLine(index).naturalTextWidth());
    isInside = insideY && x >= 0.0f && x < lineRight;
    return metrics;
}

// Breaks count in a box's length but add no width. In "ab\ncd", position 1 with length 3 gives a
// box of length 2 as wide as "b", then one of length 1 for "c". An empty range gives no boxes.
std::vector<HitTestMetrics> QtTextLayout::hitTestTextRange(std::uint32_t position, std::uint32_t length, float originX,
                                                         float originY) const
{
    std::vector<HitTestMetrics> result;
    const auto n = static_cast<std::uint32_t>(impl().text.size());
    const std::uint32_t begin = std::min(position, n);
    // Added in 64 bits, so a huge length meaning "to the end" does not wrap round to a small one.
    const std::uint32_t end = std::min<std::uint64_t>(static_cast<std::uint64_t>(position) + length, n);
    for (std::size_t i = 0; i < impl_->lines.size(); ++i) {
        const Impl::Line& line = impl_->lines[i];
        const std::uint32_t lineEnd = line.end + line.breakLength;
        const std::uint32_t a = std::max(begin, line.start);
        const std::uint32_t b = std::min(end, lineEnd);
        if (a >= b) {
            continue;
        }
        const QTextLine ql = impl_->qtLine(i);
        const qreal left = ql.cursorToX(impl_->displayCursor(i, a));
        const qreal right = ql.cursorToX(impl_->displayCursor(i, std::min(b, line.end)));
        HitTestMetrics metrics;
        metrics.textPosition = a;
        metrics.length = b - a;
        metrics.left = static_cast<float>(left) + originX;
        metrics.top = static_cast<float>(ql.y()) + originY;
        metrics.width = static_cast<float>(right - left);
        metrics.height = static_cast<float>(lineHeight(ql));
        metrics.isText = true;
        result.push_back(metrics);
    }
    return result;
}

void drawTextLayout(QPainter& painter, const QtTextLayout& layout, const QPointF& origin)
{
    // Lines outside the clip are left undrawn: a long text shows only a few of them. The clip
    // reaches a line further each way, since glyphs may stand out of their line into it.
    const QTextLayout& laidOut = *layout.impl().layout;
    // Without clipping the rectangle stays invalid, and the toolkit then draws every line.
    QRectF clip = painter.hasClipping() ? painter.clipBoundingRect() : QRectF();
    if (clip.isValid() && laidOut.lineCount() > 0) {
        const qreal reach = lineHeight(laidOut.lineAt(0));
        clip.adjust(0.0, -reach, 0.0, reach);
    }
    laidOut.draw(&painter, origin, {}, clip);
}

}  // namespace Platform::Text
