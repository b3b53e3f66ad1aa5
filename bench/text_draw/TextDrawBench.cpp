// A new text object line per frame: 200 characters of Japanese and Latin at 48 px with a border
// (decoration 3), measured and drawn into a 1920 x 128 half-float texture, without read-back.
// Baseline in the same run: the same glyphs at the same pen positions loaded unhinted by
// FreeType, stroked by its stroker, rendered and composited into a CPU image of that size, and
// uploaded once. Goal: at most 3 x the baseline per frame, on one core.
#include <sched.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/Timing.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "media/Direct2DService.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "media/TextDraw.h"
#include "media/resource/ResourceService.h"

namespace {

using Clock = Bench::Clock;
using Bench::median;
constexpr std::uint32_t kWidth = 1920;
constexpr std::uint32_t kHeight = 128;
constexpr float kSize = 48.0f;
// These first rounds run both sides but are not recorded, so 28 rounds give 25 samples.
constexpr int kWarmUp = 3;
constexpr int kFrames = 25;

// The piece is 25 UTF-16 units long, so eight copies reach 200 exactly and the resize cuts nothing
// unless the piece changes. No character needs a surrogate pair, so units and characters agree,
// which the baseline's loop over units relies on.
std::u16string lineText()
{
    const std::u16string piece = u"日本語のテキストと Latin text 123、";
    std::u16string text;
    while (text.size() < 200) {
        text += piece;
    }
    text.resize(200);
    return text;
}

// Builds a new TextDraw each time, so construction and layout are timed along with the clear and
// the drawing. The clock stops when drawToBuffer returns.
double textDrawFrame(const std::u16string& text, const std::u16string& font, Media::ResourceBuffer& texture)
{
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const Media::TextDecoration& d = Media::textDecoration(3);
    const Clock::time_point start = Clock::now();
    Media::TextDraw draw(text.c_str(), font.c_str(), kSize, d.borderRatio, d.shadowFactor, d.roundStroke, false,
                         false, false, 0.0f, 0.0f, 0.0f, 0.0, 0.0, white, black);
    draw.layout(nullptr);
    texture.clear(clear);
    draw.drawToBuffer(texture);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Owns the FreeType handles and a CPU image that is reused by every frame. open must succeed
// before frame is called, because frame uses the face and the stroker unchecked.
struct FreeTypeBaseline {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FT_Stroker stroker = nullptr;
    std::vector<std::uint8_t> image = std::vector<std::uint8_t>(std::size_t(kWidth) * kHeight * 4);

    bool open(const std::string& file, int index)
    {
        if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, file.c_str(), index, &face) != 0) {
            return false;
        }
        // Sizes are in 1/64 point, and at 72 dpi a point is a pixel: 48 x 64 = 3072. The height of
        // 0 takes the value of the width.
        FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(kSize * 64), 0, 72, 72);
        FT_Stroker_New(library, &stroker);
        // The radius is half the border width, in the outline's 1/64 pixel units: 48 x 0.15 / 2 =
        // 3.6 pixels, or 230 after the cast.
        FT_Stroker_Set(stroker, static_cast<FT_Fixed>(kSize * 0.15f / 2 * 64), FT_STROKER_LINECAP_ROUND,
                       FT_STROKER_LINEJOIN_ROUND, 0);
        return true;
    }
    ~FreeTypeBaseline()
    {
        // The stroker and the face are released before the library they were created from.
        FT_Stroker_Done(stroker);
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }

    // Blends one glyph into the image with its origin at x on baseline y, dropping pixels outside
    // the image. The glyph is used up by the call, so the caller must not touch it afterwards.
    void composite(FT_Glyph glyph, int x, int y, const std::uint8_t colour[3])
    {
        FT_Vector origin{0, 0};
        // With the last argument 1, a successful conversion frees the outline glyph and puts a
        // bitmap glyph in its place; that one is what FT_Done_Glyph releases at the end.
        if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, &origin, 1) != 0) {
            return;
        }
        const auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
        const FT_Bitmap& bitmap = bitmapGlyph->bitmap;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            // top counts upwards from the baseline while image rows count downwards, hence the
            // subtraction: baseline 46 and top 36 put the first row at 10.
            const int py = y - bitmapGlyph->top + static_cast<int>(row);
            if (py < 0 || py >= static_cast<int>(kHeight)) {
                continue;
            }
            for (unsigned col = 0; col < bitmap.width; ++col) {
                const int px = x + bitmapGlyph->left + static_cast<int>(col);
                if (px < 0 || px >= static_cast<int>(kWidth)) {
                    continue;
                }
                const unsigned a = bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch) + col];
                std::uint8_t* d = image.data() + (std::size_t(py) * kWidth + std::size_t(px)) * 4;
                for (int c = 0; c < 3; ++c) {
                    // Coverage a weighs the new colour against what is there. White at a = 128
                    // over opaque black gives 128, and the alpha below becomes 128 + 127 = 255. As
                    // the image starts at zero, its colours end up premultiplied.
                    d[c] = static_cast<std::uint8_t>((colour[c] * a + d[c] * (255 - a)) / 255);
                }
                d[3] = static_cast<std::uint8_t>(a + d[3] * (255 - a) / 255);
            }
        }
        FT_Done_Glyph(glyph);
    }

    double frame(const std::u16string& text)
    {
        static const std::uint8_t white[3] = {255, 255, 255};
        static const std::uint8_t black[3] = {0, 0, 0};
        const Clock::time_point start = Clock::now();
        // Clearing is timed here because textDrawFrame also clears its texture within its time.
        std::fill(image.begin(), image.end(), 0);
        // The ascender is in 1/64 pixel. The 4 pixels added here and the 4 x 64 start of the pen
        // leave room for the 3.6 pixel border at the top and left.
        const int baseline = static_cast<int>(std::lround(face->size->metrics.ascender / 64.0)) + 4;
        FT_Pos pen = 4 * 64;
        for (const char16_t unit : text) {
            // The stroker needs an outline, so embedded bitmaps are refused. A character that
            // fails to load is skipped without moving the pen.
            if (FT_Load_Char(face, unit, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
                continue;
            }
            FT_Glyph fill = nullptr;
            // The face has one glyph slot, which the next load overwrites, so the glyph is copied
            // out of it.
            FT_Get_Glyph(face->glyph, &fill);
            FT_Glyph border = nullptr;
            // Stroking replaces the glyph it is given, so it works on a copy and the fill
            // survives.
            FT_Glyph_Copy(fill, &border);
            FT_Glyph_Stroke(&border, stroker, 1);
            const int x = static_cast<int>(pen >> 6);
            // The border goes first: the stroke lies on both sides of the outline, and the fill
            // must cover its inner half.
            composite(border, x, baseline, black);
            composite(fill, x, baseline, white);
            // The unhinted advance is in 1/65536 pixel and the pen in 1/64, so it is shifted by
            // 10: 48 pixels, 3,145,728, become 3072. The fraction stays in the pen, so rounding
            // down x does not add up along the line.
            pen += face->glyph->linearHoriAdvance >> 10;
        }
        Media::ResourceBuffer texture(0, 0, 28);
        texture.copyFromRGBA(28, image.data(), kWidth, kHeight);
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
};

}  // namespace

int main()
{
    // One core: the drawing, and the software rasterizer behind the uploads.
    setenv("LP_NUM_THREADS", "0", 1);
    // The first core of those the run was given, so a pinned run stays where it was put.
    cpu_set_t given;
    CPU_ZERO(&given);
    sched_getaffinity(0, sizeof given, &given);
    int first = 0;
    // Stops at CPU_SETSIZE when the set is empty, in which case core 0 is taken below. A run given
    // cores 4 to 7 is pinned to 4.
    while (first < CPU_SETSIZE && !CPU_ISSET(first, &given)) {
        ++first;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first < CPU_SETSIZE ? first : 0, &one);
    // Done before the services exist, because threads started later inherit the affinity of the
    // thread that creates them.
    sched_setaffinity(0, sizeof one, &one);

    // The services read the settings installed beside the program.
    System::Singleton<Setting::SettingService> settings;
    System::Singleton<Media::Direct3DService> direct3D;
    System::Singleton<Resource::ResourceService> resources;
    System::Singleton<Media::Direct2DService> direct2D;

    const std::u16string text = lineText();
    const std::u16string font = u"Noto Sans CJK JP";
    // The baseline opens the file and face index that the font manager resolves for this name. The
    // index matters because one font file can hold several faces.
    const auto face = direct2D.getInstance()->fontManager.getFont(L"Noto Sans CJK JP", false, false);
    FreeTypeBaseline baseline;
    if (!face || !baseline.open(face->getFace().file.string(), face->getFace().index)) {
        std::fprintf(stderr, "Noto Sans CJK JP not found\n");
        return 1;
    }
    Media::ResourceBuffer target(kWidth, kHeight, 10);

    std::vector<double> drawn;
    std::vector<double> base;
    for (int i = 0; i < kWarmUp + kFrames; ++i) {
        // Both sides run in the same round, so a slow spell of the machine tends to touch both
        // medians.
        const double a = textDrawFrame(text, font, target);
        const double b = baseline.frame(text);
        if (i >= kWarmUp) {
            drawn.push_back(a);
            base.push_back(b);
        }
    }
    const double ours = median(drawn);
    const double theirs = median(base);
    const double ratio = ours / theirs;
    std::printf("text line of 200 characters, 48 px, decoration 3, into 1920 x 128 (one core)\n");
    std::printf("  TextDraw: %.2f ms a frame; FreeType stroke and composite with one upload: %.2f ms\n", ours * 1e3,
                theirs * 1e3);
    // A missed goal shows only in this text; the exit status is 1 just for a font that cannot be
    // opened.
    std::printf("  %.2f x the baseline (goal: at most 3) %s\n", ratio, ratio <= 3.0 ? "met" : "MISSED");
    return 0;
}
