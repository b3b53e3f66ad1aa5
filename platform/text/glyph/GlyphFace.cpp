/*
 * Reads glyph numbers, metrics, outlines and colour pictures from font files through HarfBuzz.
 * open() hands out shared faces from a cache for the whole process, and read() builds a face that
 * is immutable from then on, apart from the store of vertical forms, which has its own mutex. The
 * shared font is scaled to design units; outlines and pictures are brought to the requested size
 * by emSize / units per em. HarfBuzz's y axis points up and the drawing layer's down, so y changes
 * sign on the way out.
 */
#include "platform/text/glyph/GlyphFace.h"

#include "platform/draw/QtAccess.h"
#include "platform/image/ImageFile.h"

#include <hb-ot.h>
#include <hb.h>

#include <QByteArray>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

namespace Platform::Text::Glyph {

struct GlyphFace::Impl {
    hb_face_t* face = nullptr;
    hb_font_t* font = nullptr;
    unsigned upem = 1000;
    // GSUB lookups of the vertical forms, in feature order.
    std::vector<unsigned> verticalLookups;
    // Vertical forms found so far.
    std::mutex variantMutex;
    // Filled by getVerticalVariant under variantMutex; a glyph without a vertical form is stored
    // as its own variant.
    std::unordered_map<std::uint16_t, std::uint16_t> variants;

    ~Impl()
    {
        // The font holds its own reference to the face, so each call gives up just the reference
        // owned here.
        hb_font_destroy(font);
        hb_face_destroy(face);
    }
};

namespace {

// Takes the lookups of 'vert', or of 'vrt2' if the font has no 'vert', from the default language
// of one script. The result is empty when the font has no substitution scripts or neither feature,
// and glyphs then stay as they are.
std::vector<unsigned> findVerticalLookups(hb_face_t* face)
{
    const hb_tag_t table = HB_OT_TAG_GSUB;
    unsigned script = 0;
    if (!hb_ot_layout_table_find_script(face, table, HB_OT_TAG_DEFAULT_SCRIPT, &script)) {
        // Without a default script the first listed one stands in for it.
        unsigned count = 1;
        hb_tag_t first = 0;
        if (hb_ot_layout_table_get_script_tags(face, table, 0, &count, &first) == 0 || count == 0) {
            return {};
        }
        // The failed search above need not have left the index at 0.
        script = 0;
    }
    unsigned feature = 0;
    if (!hb_ot_layout_language_find_feature(face, table, script, HB_OT_LAYOUT_DEFAULT_LANGUAGE_INDEX,
                                            HB_TAG('v', 'e', 'r', 't'), &feature)
        && !hb_ot_layout_language_find_feature(face, table, script, HB_OT_LAYOUT_DEFAULT_LANGUAGE_INDEX,
                                               HB_TAG('v', 'r', 't', '2'), &feature)) {
        return {};
    }
    // Called without a buffer, the function only returns the number of lookups; the second call
    // fills the list and sets count to what it wrote.
    std::vector<unsigned> lookups(hb_ot_layout_feature_get_lookups(face, table, feature, 0, nullptr, nullptr));
    unsigned count = static_cast<unsigned>(lookups.size());
    hb_ot_layout_feature_get_lookups(face, table, feature, 0, &count, lookups.data());
    lookups.resize(count);
    return lookups;
}

// Carries the target geometry through HarfBuzz's callbacks; open tells whether a figure has begun
// and not yet ended.
struct OutlineSink {
    Draw::PathGeometry* geometry;
    float scale;
    bool open = false;
    // At 16 pixels and 1000 units per em the scale is 0.016, so the point (500, 700) becomes (8,
    // -11.2), above the baseline.
    Draw::PointF at(float x, float y) const { return {x * scale, -y * scale}; }
};

void moveTo(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*)
{
    auto* sink = static_cast<OutlineSink*>(data);
    // A contour that was not closed before the next one begins is ended here, so figures do not
    // nest.
    if (sink->open) {
        sink->geometry->endFigure(true);
    }
    sink->geometry->beginFigure(sink->at(x, y));
    sink->open = true;
}

void lineTo(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*)
{
    auto* sink = static_cast<OutlineSink*>(data);
    sink->geometry->addLine(sink->at(x, y));
}

void quadraticTo(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float cx, float cy, float x, float y, void*)
{
    auto* sink = static_cast<OutlineSink*>(data);
    sink->geometry->addQuadraticBezier(sink->at(cx, cy), sink->at(x, y));
}

void cubicTo(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float c1x, float c1y, float c2x, float c2y, float x,
             float y, void*)
{
    auto* sink = static_cast<OutlineSink*>(data);
    sink->geometry->addBezier(sink->at(c1x, c1y), sink->at(c2x, c2y), sink->at(x, y));
}

void closePath(hb_draw_funcs_t*, void* data, hb_draw_state_t*, void*)
{
    auto* sink = static_cast<OutlineSink*>(data);
    // Clearing the flag keeps moveTo and getOutline from ending the same figure again.
    if (sink->open) {
        sink->geometry->endFigure(true);
        sink->open = false;
    }
}

// Made once and kept for the life of the process. Being immutable, the table can serve calls from
// several threads; what differs per call travels in the sink.
hb_draw_funcs_t* outlineFuncs()
{
    static hb_draw_funcs_t* funcs = [] {
        hb_draw_funcs_t* made = hb_draw_funcs_create();
        hb_draw_funcs_set_move_to_func(made, moveTo, nullptr, nullptr);
        hb_draw_funcs_set_line_to_func(made, lineTo, nullptr, nullptr);
        hb_draw_funcs_set_quadratic_to_func(made, quadraticTo, nullptr, nullptr);
        hb_draw_funcs_set_cubic_to_func(made, cubicTo, nullptr, nullptr);
        hb_draw_funcs_set_close_path_func(made, closePath, nullptr, nullptr);
        hb_draw_funcs_make_immutable(made);
        return made;
    }();
    return funcs;
}

Draw::Color toColor(hb_color_t color)
{
    return {hb_color_get_red(color) / 255.0f, hb_color_get_green(color) / 255.0f, hb_color_get_blue(color) / 255.0f,
            hb_color_get_alpha(color) / 255.0f};
}

// A picture of width x height premultiplied BGRA rows as a drawing bitmap.
std::unique_ptr<Draw::Bitmap> toBitmap(const std::vector<std::uint8_t>& pixels, std::uint32_t width,
                                       std::uint32_t height)
{
    auto bitmap = std::make_unique<Draw::Bitmap>(static_cast<int>(width), static_cast<int>(height));
    QImage& image = bitmap->impl().image;
    // The source rows are packed at width * 4 bytes, while scanLine follows the image's own row
    // layout, so rows are copied one by one. The pixels must hold height such rows.
    for (std::uint32_t y = 0; y < height; ++y) {
        std::memcpy(image.scanLine(static_cast<int>(y)), pixels.data() + std::size_t(y) * width * 4,
                    std::size_t(width) * 4);
    }
    return bitmap;
}

// Takes the glyph's embedded PNG and places it by the glyph's extents. The bitmap keeps the pixel
// size of the strike, and the rectangle gives the size at which it is to appear, so the two may
// differ.
bool getBitmapImage(const GlyphFace::Impl& impl, std::uint16_t glyph, float emSize, ColorImage& out)
{
    // A font of its own per call: the ppem picks the strike and would change a shared font.
    hb_font_t* font = hb_font_create(impl.face);
    hb_font_set_scale(font, static_cast<int>(impl.upem), static_cast<int>(impl.upem));
    // The ppem is a whole number of at least 1: 15.5 gives 16 and 0.2 gives 1.
    const unsigned ppem = static_cast<unsigned>(std::lround(std::max(emSize, 1.0f)));
    hb_font_set_ppem(font, ppem, ppem);
    hb_blob_t* blob = hb_ot_color_glyph_reference_png(font, glyph);
    hb_glyph_extents_t extents{};
    const bool hasExtents = hb_font_get_glyph_extents(font, glyph, &extents);
    hb_font_destroy(font);
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    bool drawn = false;
    // A glyph without a PNG gives an empty blob, and without extents there is no place to put the
    // picture.
    if (length > 0 && hasExtents) {
        std::vector<std::uint8_t> pixels;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        if (Image::decodePremultipliedBgra(data, length, pixels, width, height) >= 0 && width > 0 && height > 0) {
            const float s = emSize / static_cast<float>(impl.upem);
            out.bitmap = toBitmap(pixels, width, height);
            out.rect.left = static_cast<float>(extents.x_bearing) * s;
            out.rect.top = -static_cast<float>(extents.y_bearing) * s;
            out.rect.right = out.rect.left + static_cast<float>(extents.width) * s;
            // HarfBuzz gives the height as negative, going down from the top. With a scale of
            // 0.02, a y bearing of 800 and a height of -1000, the top is -16 and the bottom 4.
            out.rect.bottom = out.rect.top - static_cast<float>(extents.height) * s;
            drawn = true;
        }
    }
    // Released only now, because data points into the blob while the picture is decoded.
    hb_blob_destroy(blob);
    return drawn;
}

// Draws the glyph's element of its SVG document into a bitmap of whole pixels. The output is
// touched only after the last check, so a false result leaves it as it was.
bool getSvgImage(const GlyphFace::Impl& impl, std::uint16_t glyph, float emSize, ColorImage& out)
{
    hb_blob_t* blob = hb_ot_color_glyph_reference_svg(impl.face, glyph);
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    // The byte array copies the data, which lets the blob go at once.
    const QByteArray document(data, static_cast<qsizetype>(length));
    hb_blob_destroy(blob);
    if (document.isEmpty()) {
        return false;
    }
    QSvgRenderer renderer(document);
    // One document may hold several glyphs, each an element named by its number, such as
    // "glyph42".
    const QString id = QStringLiteral("glyph%1").arg(glyph);
    if (!renderer.isValid() || !renderer.elementExists(id)) {
        return false;
    }
    // User units are design units, y down, with the glyph origin at (0, 0).
    const float s = emSize / static_cast<float>(impl.upem);
    // The element's bounds leave out its parents' transforms, so these are applied here.
    const QRectF bounds = renderer.transformForElement(id).mapRect(renderer.boundsOnElement(id));
    if (bounds.isEmpty()) {
        return false;
    }
    const QRectF pixels(bounds.left() * s, bounds.top() * s, bounds.width() * s, bounds.height() * s);
    // Whole pixels around the picture; a rounding error of the scale takes no pixel more.
    constexpr double kSlack = 1e-3;
    // A left edge of 2.9999 becomes 3 instead of 2, and a right edge of 10.0004 becomes 10 instead
    // of 11.
    const int left = static_cast<int>(std::floor(pixels.left() + kSlack));
    const int top = static_cast<int>(std::floor(pixels.top() + kSlack));
    const int width = static_cast<int>(std::ceil(pixels.right() - kSlack)) - left;
    const int height = static_cast<int>(std::ceil(pixels.bottom() - kSlack)) - top;
    // Empty and oversized pictures are refused before a bitmap is allocated for them.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        return false;
    }
    out.bitmap = std::make_unique<Draw::Bitmap>(width, height);
    {
        QPainter painter(&out.bitmap->impl().image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        // Shifted so that the bitmap's corner stands for (left, top); the fraction stays, so a
        // picture starting at 2.3 is drawn from 0.3.
        renderer.render(&painter, id, pixels.translated(-left, -top));
    }
    out.rect = {static_cast<float>(left), static_cast<float>(top), static_cast<float>(left + width),
                static_cast<float>(top + height)};
    return true;
}

}  // namespace

GlyphFace::GlyphFace(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

GlyphFace::~GlyphFace() = default;

// The lock is held while reading, so a face asked for by two threads at once is read once and the
// second waits. Cached faces stay until the process ends. The key is the path as written, so two
// spellings of one file make two entries.
std::shared_ptr<const GlyphFace> GlyphFace::open(const std::filesystem::path& file, int index)
{
    static std::mutex mutex;
    static std::map<std::pair<std::string, int>, std::shared_ptr<const GlyphFace>> cache;
    const std::lock_guard<std::mutex> lock(mutex);
    auto key = std::make_pair(file.string(), index);
    if (auto found = cache.find(key); found != cache.end()) {
        return found->second;
    }
    auto face = read(file, index);
    // Failures are not kept, so a later call tries the file again.
    if (face) {
        cache.emplace(std::move(key), face);
    }
    return face;
}

// Returns null when the file cannot be read or has no face of that index, which covers a file that
// is no font, as its face count is 0.
std::shared_ptr<const GlyphFace> GlyphFace::read(const std::filesystem::path& file, int index)
{
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(file.string().c_str());
    if (blob == nullptr) {
        return nullptr;
    }
    if (index < 0 || static_cast<unsigned>(index) >= hb_face_count(blob)) {
        hb_blob_destroy(blob);
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->face = hb_face_create(blob, static_cast<unsigned>(index));
    // The face keeps its own reference to the blob, so this one can be dropped.
    hb_blob_destroy(blob);
    hb_face_make_immutable(impl->face);
    // At least 1, because sizes are divided by it.
    impl->upem = std::max(1u, hb_face_get_upem(impl->face));
    impl->font = hb_font_create(impl->face);
    // Scale = units per em: every value the font gives is in design units.
    hb_font_set_scale(impl->font, static_cast<int>(impl->upem), static_cast<int>(impl->upem));
    hb_font_make_immutable(impl->font);
    impl->verticalLookups = findVerticalLookups(impl->face);
    return std::shared_ptr<const GlyphFace>(new GlyphFace(std::move(impl)));
}

std::uint32_t GlyphFace::getUnitsPerEm() const
{
    return impl_->upem;
}

// Glyph 0, the font's missing glyph, stands for characters the font lacks and for glyph numbers
// beyond 16 bits.
std::uint16_t GlyphFace::getGlyphIndex(std::uint32_t codePoint) const
{
    hb_codepoint_t glyph = 0;
    if (!hb_font_get_nominal_glyph(impl_->font, codePoint, &glyph) || glyph > 0xFFFF) {
        return 0;
    }
    return static_cast<std::uint16_t>(glyph);
}

// Asks each vertical lookup in turn, and the first that changes the glyph decides. The search runs
// outside the lock; if two threads look for the same glyph, both find the same answer and the
// second emplace changes nothing.
std::uint16_t GlyphFace::getVerticalVariant(std::uint16_t glyph) const
{
    {
        const std::lock_guard<std::mutex> lock(impl_->variantMutex);
        if (auto found = impl_->variants.find(glyph); found != impl_->variants.end()) {
            return found->second;
        }
    }
    std::uint16_t variant = glyph;
    // This library version reports no alternates for single substitutions; the closure of the
    // one glyph under one lookup holds its substitute.
    hb_set_t* lookups = hb_set_create();
    hb_set_t* glyphs = hb_set_create();
    for (const unsigned lookup : impl_->verticalLookups) {
        hb_codepoint_t alternate = 0;
        unsigned count = 1;
        if (hb_ot_layout_lookup_get_glyph_alternates(impl_->face, lookup, glyph, 0, &count, &alternate) > 0
            && count > 0 && alternate <= 0xFFFF) {
            variant = static_cast<std::uint16_t>(alternate);
            break;
        }
        // Both sets are refilled for each lookup, since the closure adds its results to glyphs.
        hb_set_clear(lookups);
        hb_set_add(lookups, lookup);
        hb_set_clear(glyphs);
        hb_set_add(glyphs, glyph);
        hb_ot_layout_lookups_substitute_closure(impl_->face, lookups, glyphs);
        hb_codepoint_t next = HB_SET_VALUE_INVALID;
        // The closure also holds the glyph itself, so the lowest other number is taken.
        while (hb_set_next(glyphs, &next)) {
            if (next != glyph && next <= 0xFFFF) {
                variant = static_cast<std::uint16_t>(next);
                break;
            }
        }
        if (variant != glyph) {
            break;
        }
    }
    hb_set_destroy(glyphs);
    hb_set_destroy(lookups);
    const std::lock_guard<std::mutex> lock(impl_->variantMutex);
    impl_->variants.emplace(glyph, variant);
    return variant;
}

// Bearings are the gaps between the glyph's box and its advance, so the two bearings and the box
// add up to the advance. With a vertical origin of 880, yMax 800, yMin -100 and an advance height
// of 1000, the top bearing is 80 and the bottom 20: 80 + 900 + 20 = 1000.
DesignGlyphMetrics GlyphFace::getDesignMetrics(std::uint16_t glyph) const
{
    hb_font_t* font = impl_->font;
    hb_glyph_extents_t extents{};
    hb_font_get_glyph_extents(font, glyph, &extents);
    const std::int32_t xMin = extents.x_bearing;
    const std::int32_t xMax = extents.x_bearing + extents.width;
    const std::int32_t yMax = extents.y_bearing;
    // The height is negative, so adding it leads down to the lower edge.
    const std::int32_t yMin = extents.y_bearing + extents.height;
    hb_position_t originX = 0;
    hb_position_t originY = 0;
    hb_font_get_glyph_v_origin(font, glyph, &originX, &originY);
    DesignGlyphMetrics metrics;
    const std::int32_t advanceWidth = hb_font_get_glyph_h_advance(font, glyph);
    // HarfBuzz counts vertical advances as negative when going down; the metrics want them
    // positive.
    const std::int32_t advanceHeight = -hb_font_get_glyph_v_advance(font, glyph);
    metrics.advanceWidth = static_cast<std::uint32_t>(std::max(advanceWidth, 0));
    metrics.advanceHeight = static_cast<std::uint32_t>(std::max(advanceHeight, 0));
    metrics.leftSideBearing = xMin;
    metrics.rightSideBearing = advanceWidth - xMax;
    metrics.verticalOriginY = originY;
    metrics.topSideBearing = originY - yMax;
    metrics.bottomSideBearing = advanceHeight - originY + yMin;
    return metrics;
}

void GlyphFace::getOutline(std::uint16_t glyph, float emSize, Draw::PathGeometry& geometry) const
{
    // Winding fill keeps overlapping contours of the same direction solid.
    geometry.setFillMode(Draw::FillMode::Winding);
    // Glyph borders flatten their curves within a tenth of a pixel: the figures' hundredth
    // joins so many points that the border costs several times the glyph.
    geometry.setStrokeTolerance(Draw::PathGeometry::kCoarseStrokeTolerance);
    OutlineSink sink{&geometry, emSize / static_cast<float>(impl_->upem)};
    hb_font_get_glyph_shape(impl_->font, glyph, outlineFuncs(), &sink);
    // Ends the last figure if no close path followed it.
    if (sink.open) {
        geometry.endFigure(true);
    }
}

bool GlyphFace::getColorLayers(std::uint16_t glyph, std::vector<ColorLayer>& layers) const
{
    layers.clear();
    if (!hb_ot_color_has_layers(impl_->face)) {
        return false;
    }
    // The first call only counts; a glyph without layers gives 0, and the caller gets false with
    // an empty list.
    const unsigned total = hb_ot_color_glyph_get_layers(impl_->face, glyph, 0, nullptr, nullptr);
    if (total == 0) {
        return false;
    }
    std::vector<hb_ot_color_layer_t> found(total);
    unsigned count = total;
    hb_ot_color_glyph_get_layers(impl_->face, glyph, 0, &count, found.data());
    // Colours come from the font's first palette; its size is asked for before the entries are
    // fetched.
    std::vector<hb_color_t> palette(hb_ot_color_palette_get_colors(impl_->face, 0, 0, nullptr, nullptr));
    unsigned colors = static_cast<unsigned>(palette.size());
    hb_ot_color_palette_get_colors(impl_->face, 0, 0, &colors, palette.data());
    for (unsigned i = 0; i < count; ++i) {
        ColorLayer layer;
        layer.glyph = static_cast<std::uint16_t>(found[i].glyph);
        // Index 0xFFFF means the text's own colour, and an index outside the palette is treated
        // the same way.
        if (found[i].color_index == 0xFFFF || found[i].color_index >= colors) {
            layer.textColor = true;
        } else {
            layer.color = toColor(palette[found[i].color_index]);
        }
        layers.push_back(layer);
    }
    return true;
}

// Embedded PNGs come first, and SVG is tried when the glyph has none that can be used. On false
// the image is unchanged, as both helpers write to it only on success.
bool GlyphFace::getColorImage(std::uint16_t glyph, float emSize, ColorImage& image) const
{
    if (hb_ot_color_has_png(impl_->face) && getBitmapImage(*impl_, glyph, emSize, image)) {
        return true;
    }
    return hb_ot_color_has_svg(impl_->face) && getSvgImage(*impl_, glyph, emSize, image);
}

}  // namespace Platform::Text::Glyph
