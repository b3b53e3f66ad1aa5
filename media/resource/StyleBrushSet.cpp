/*
 * Maps the colour keys of the style settings to the brush holders of a StyleBrushSet and gives
 * each holder the function that makes its brush. One constant table drives this: the constructor
 * walks it once and stores a generator in the holder each row points at, and makeSolid or
 * makeGradient later turns that same row into a brush when the generator runs. Timeline object
 * bars take a second path, a lookup from object type to a pair of member pointers, which the two
 * free functions apply to the caller's set. The settings are not read until a generator runs.
 */
#include "media/resource/StyleBrushSet.h"

#include "media/resource/StyleBrush.h"

namespace Resource {

namespace {

using Platform::Draw::LinearGradientBrush;
using Platform::Draw::SolidColorBrush;

// Each row sets exactly one of the last two pointers, solid for Plain, Indexed and HalfAlpha and
// gradient for Gradient and Fade; the constructor picks the generator by that pointer, not by the
// kind, so the two must agree. A row too many does not compile, but a row too few compiles and
// leaves an entry with both pointers null, which the constructor would then apply, so change
// kCount together with the table. Keys are not unique: Border feeds both border and borderHalf, so
// a key alone does not identify a row.
const std::array<StyleBrushSet::Entry, StyleBrushSet::kCount> kEntries = {{
    {"Background", StyleBrushKind::Plain, 0, &StyleBrushSet::background, nullptr},
    {"WindowBorder", StyleBrushKind::Plain, 0, &StyleBrushSet::windowBorder, nullptr},
    {"WindowSeparator", StyleBrushKind::Plain, 0, &StyleBrushSet::windowSeparator, nullptr},
    {"Grouping", StyleBrushKind::Plain, 0, &StyleBrushSet::grouping, nullptr},
    {"GroupingHover", StyleBrushKind::Plain, 0, &StyleBrushSet::groupingHover, nullptr},
    {"GroupingSelect", StyleBrushKind::Plain, 0, &StyleBrushSet::groupingSelect, nullptr},
    {"GroupingSeparator", StyleBrushKind::Plain, 0, &StyleBrushSet::groupingSeparator, nullptr},
    {"Border", StyleBrushKind::Plain, 0, &StyleBrushSet::border, nullptr},
    {"BorderFocus", StyleBrushKind::Plain, 0, &StyleBrushSet::borderFocus, nullptr},
    {"BorderSelect", StyleBrushKind::Plain, 0, &StyleBrushSet::borderSelect, nullptr},
    {"Border", StyleBrushKind::HalfAlpha, 0, &StyleBrushSet::borderHalf, nullptr},
    {"Footer", StyleBrushKind::Plain, 0, &StyleBrushSet::footer, nullptr},
    {"FooterProgress", StyleBrushKind::Indexed, 0, &StyleBrushSet::footerProgress0, nullptr},
    {"FooterProgress", StyleBrushKind::Indexed, 1, &StyleBrushSet::footerProgress1, nullptr},
    {"TitleHeader", StyleBrushKind::Plain, 0, &StyleBrushSet::titleHeader, nullptr},
    {"Text", StyleBrushKind::Plain, 0, &StyleBrushSet::text, nullptr},
    {"TextDisable", StyleBrushKind::Plain, 0, &StyleBrushSet::textDisable, nullptr},
    {"TextSelect", StyleBrushKind::Plain, 0, &StyleBrushSet::textSelect, nullptr},
    {"ButtonBody", StyleBrushKind::Plain, 0, &StyleBrushSet::buttonBody, nullptr},
    {"ButtonBodyHover", StyleBrushKind::Plain, 0, &StyleBrushSet::buttonBodyHover, nullptr},
    {"ButtonBodyPress", StyleBrushKind::Plain, 0, &StyleBrushSet::buttonBodyPress, nullptr},
    {"ButtonBodyDisable", StyleBrushKind::Plain, 0, &StyleBrushSet::buttonBodyDisable, nullptr},
    {"ButtonBodySelect", StyleBrushKind::Plain, 0, &StyleBrushSet::buttonBodySelect, nullptr},
    {"SliderCursor", StyleBrushKind::Plain, 0, &StyleBrushSet::sliderCursor, nullptr},
    {"SliderThumbBody", StyleBrushKind::Plain, 0, &StyleBrushSet::sliderThumbBody, nullptr},
    {"SliderThumbBodyFocus", StyleBrushKind::Plain, 0, &StyleBrushSet::sliderThumbBodyFocus, nullptr},
    {"SliderThumbBorder", StyleBrushKind::Plain, 0, &StyleBrushSet::sliderThumbBorder, nullptr},
    {"TrackBarRange", StyleBrushKind::Plain, 0, &StyleBrushSet::trackBarRange, nullptr},
    {"ZoomGauge", StyleBrushKind::Plain, 0, &StyleBrushSet::zoomGauge, nullptr},
    {"ZoomGaugeHover", StyleBrushKind::Plain, 0, &StyleBrushSet::zoomGaugeHover, nullptr},
    {"ZoomGaugeOff", StyleBrushKind::Plain, 0, &StyleBrushSet::zoomGaugeOff, nullptr},
    {"ZoomGaugeOffHover", StyleBrushKind::Plain, 0, &StyleBrushSet::zoomGaugeOffHover, nullptr},
    {"Layer", StyleBrushKind::Plain, 0, &StyleBrushSet::layer, nullptr},
    {"LayerHeader", StyleBrushKind::Plain, 0, &StyleBrushSet::layerHeader, nullptr},
    {"LayerHover", StyleBrushKind::Plain, 0, &StyleBrushSet::layerHover, nullptr},
    {"LayerDisable", StyleBrushKind::Plain, 0, &StyleBrushSet::layerDisable, nullptr},
    {"LayerSelect", StyleBrushKind::Plain, 0, &StyleBrushSet::layerSelect, nullptr},
    {"LayerRange", StyleBrushKind::Plain, 0, &StyleBrushSet::layerRange, nullptr},
    {"LayerRangeFrame", StyleBrushKind::Plain, 0, &StyleBrushSet::layerRangeFrame, nullptr},
    {"ObjectVideo", StyleBrushKind::Gradient, 0, nullptr, &StyleBrushSet::objectVideo},
    {"ObjectVideoSelect", StyleBrushKind::Plain, 0, &StyleBrushSet::objectVideoSelect, nullptr},
    {"ObjectVideoFilter", StyleBrushKind::Gradient, 0, nullptr, &StyleBrushSet::objectVideoFilter},
    {"ObjectVideoFilterSelect", StyleBrushKind::Plain, 0, &StyleBrushSet::objectVideoFilterSelect, nullptr},
    {"ObjectVideoEffect", StyleBrushKind::Gradient, 0, nullptr, &StyleBrushSet::objectVideoEffect},
    {"ObjectVideoEffectSelect", StyleBrushKind::Plain, 0, &StyleBrushSet::objectVideoEffectSelect, nullptr},
    {"ObjectAudio", StyleBrushKind::Gradient, 0, nullptr, &StyleBrushSet::objectAudio},
    {"ObjectAudioSelect", StyleBrushKind::Plain, 0, &StyleBrushSet::objectAudioSelect, nullptr},
    {"ObjectAudioFilter", StyleBrushKind::Gradient, 0, nullptr, &StyleBrushSet::objectAudioFilter},
    {"ObjectAudioFilterSelect", StyleBrushKind::Plain, 0, &StyleBrushSet::objectAudioFilterSelect, nullptr},
    {"ObjectAudioEffect", StyleBrushKind::Gradient, 0, nullptr, &StyleBrushSet::objectAudioEffect},
    {"ObjectAudioEffectSelect", StyleBrushKind::Plain, 0, &StyleBrushSet::objectAudioEffectSelect, nullptr},
    {"ObjectControl", StyleBrushKind::Gradient, 0, nullptr, &StyleBrushSet::objectControl},
    {"ObjectControlSelect", StyleBrushKind::Plain, 0, &StyleBrushSet::objectControlSelect, nullptr},
    {"ObjectAudio", StyleBrushKind::Fade, 0, nullptr, &StyleBrushSet::objectAudioFade},
    {"ObjectVideo", StyleBrushKind::Fade, 0, nullptr, &StyleBrushSet::objectVideoFade},
    {"ClippingObject", StyleBrushKind::Fade, 0, nullptr, &StyleBrushSet::clippingObjectFade},
    {"ObjectTempBuffer", StyleBrushKind::Fade, 0, nullptr, &StyleBrushSet::objectTempBufferFade},
    {"ClippingObjectMask", StyleBrushKind::Plain, 0, &StyleBrushSet::clippingObjectMask, nullptr},
    {"ObjectHover", StyleBrushKind::Plain, 0, &StyleBrushSet::objectHover, nullptr},
    {"ObjectSection", StyleBrushKind::Plain, 0, &StyleBrushSet::objectSection, nullptr},
    {"ObjectWaveform", StyleBrushKind::Indexed, 0, &StyleBrushSet::objectWaveform0, nullptr},
    {"ObjectWaveform", StyleBrushKind::Indexed, 1, &StyleBrushSet::objectWaveform1, nullptr},
    {"FrameRangeSelect", StyleBrushKind::Plain, 0, &StyleBrushSet::frameRangeSelect, nullptr},
    {"FrameRangeOutside", StyleBrushKind::Plain, 0, &StyleBrushSet::frameRangeOutside, nullptr},
    {"FrameCursor", StyleBrushKind::Plain, 0, &StyleBrushSet::frameCursor, nullptr},
    {"FrameCursorWide", StyleBrushKind::Plain, 0, &StyleBrushSet::frameCursorWide, nullptr},
    {"PlayerCursor", StyleBrushKind::Plain, 0, &StyleBrushSet::playerCursor, nullptr},
    {"GuideLine", StyleBrushKind::Plain, 0, &StyleBrushSet::guideLine, nullptr},
    {"GridLine", StyleBrushKind::Plain, 0, &StyleBrushSet::gridLine, nullptr},
    {"Anchor", StyleBrushKind::Plain, 0, &StyleBrushSet::anchor, nullptr},
    {"AnchorLine", StyleBrushKind::Plain, 0, &StyleBrushSet::anchorLine, nullptr},
    {"AnchorIn", StyleBrushKind::Plain, 0, &StyleBrushSet::anchorIn, nullptr},
    {"AnchorOut", StyleBrushKind::Plain, 0, &StyleBrushSet::anchorOut, nullptr},
    {"AnchorSelect", StyleBrushKind::Plain, 0, &StyleBrushSet::anchorSelect, nullptr},
    {"AnchorHover", StyleBrushKind::Plain, 0, &StyleBrushSet::anchorHover, nullptr},
    {"AnchorEdge", StyleBrushKind::Plain, 0, &StyleBrushSet::anchorEdge, nullptr},
    {"HandleX", StyleBrushKind::Plain, 0, &StyleBrushSet::handleX, nullptr},
    {"HandleY", StyleBrushKind::Plain, 0, &StyleBrushSet::handleY, nullptr},
    {"HandleZ", StyleBrushKind::Plain, 0, &StyleBrushSet::handleZ, nullptr},
    {"HandleXHover", StyleBrushKind::Plain, 0, &StyleBrushSet::handleXHover, nullptr},
    {"HandleYHover", StyleBrushKind::Plain, 0, &StyleBrushSet::handleYHover, nullptr},
    {"HandleZHover", StyleBrushKind::Plain, 0, &StyleBrushSet::handleZHover, nullptr},
    {"HandleX", StyleBrushKind::HalfAlpha, 0, &StyleBrushSet::handleXHalf, nullptr},
    {"HandleY", StyleBrushKind::HalfAlpha, 0, &StyleBrushSet::handleYHalf, nullptr},
    {"HandleZ", StyleBrushKind::HalfAlpha, 0, &StyleBrushSet::handleZHalf, nullptr},
    {"OutsideDisplay", StyleBrushKind::Plain, 0, &StyleBrushSet::outsideDisplay, nullptr},
    {"LevelMeterRed", StyleBrushKind::Indexed, 0, &StyleBrushSet::levelMeterRed0, nullptr},
    {"LevelMeterRed", StyleBrushKind::Indexed, 1, &StyleBrushSet::levelMeterRed1, nullptr},
    {"LevelMeterYellow", StyleBrushKind::Indexed, 0, &StyleBrushSet::levelMeterYellow0, nullptr},
    {"LevelMeterYellow", StyleBrushKind::Indexed, 1, &StyleBrushSet::levelMeterYellow1, nullptr},
    {"LevelMeterGreen", StyleBrushKind::Indexed, 0, &StyleBrushSet::levelMeterGreen0, nullptr},
    {"LevelMeterGreen", StyleBrushKind::Indexed, 1, &StyleBrushSet::levelMeterGreen1, nullptr},
}};

// Runs inside a holder's generator, so the settings are read at that moment and a missing or
// malformed colour surfaces here as the ini reader's error, not when the set is built.
std::shared_ptr<SolidColorBrush> makeSolid(const StyleBrushSet::Entry& entry)
{
    switch (entry.kind) {
    // For a key with a single colour, index 1 falls back to the last colour, which is also the
    // first, so footerProgress0 and footerProgress1 come out alike.
    case StyleBrushKind::Indexed:
        return ColorBrush::createFromStyleList(entry.key, entry.index);
    case StyleBrushKind::HalfAlpha: {
        // ColorBrush has no half-alpha form, so the full brush is made and then altered in place.
        // The brush must belong to this entry alone: border and borderHalf read the same key, and
        // halving a shared brush would fade both.
        auto brush = ColorBrush::createFromStyle(entry.key);
        Platform::Draw::Color color = brush->getColor();
        // Scales the alpha instead of setting it, so a colour that is already translucent stays in
        // proportion: 0.8 becomes 0.4, and 0 stays 0.
        color.a *= 0.5f;
        brush->setColor(color);
        return brush;
    }
    // Plain lands here, and so would any kind without a case of its own; a new solid kind needs
    // its own case or it silently becomes the plain colour.
    default:
        return ColorBrush::createFromStyle(entry.key);
    }
}

// Handles the rows whose gradient pointer is set, Gradient and Fade. The result has its colours
// but no chosen points yet; whoever draws with it sets them first.
std::shared_ptr<LinearGradientBrush> makeGradient(const StyleBrushSet::Entry& entry)
{
    if (entry.kind == StyleBrushKind::Fade) {
        // Factor 0 multiplies the end colour's alpha to 0 while keeping its red, green and blue,
        // so the fill fades out without drifting towards another colour.
        return GradientBrush::createFadeFromStyle(entry.key, 0.0f);
    }
    return GradientBrush::createFromStyle(entry.key);
}

// Holds member pointers rather than brushes, so the choice is independent of any particular set
// and can be applied to whichever window's set the caller passes.
struct ObjectKeys {
    StyleBrushSet::Gradient StyleBrushSet::*body;
    StyleBrushSet::Solid StyleBrushSet::*select;
};

// Types outside the listed cases, 10 among them, take the control brushes, so an unknown type
// still yields a usable pair and no caller has to handle a failure. The control flag matters only
// for type 1; for the other types it is ignored.
ObjectKeys objectKeys(std::int32_t objectType, bool isControlObject)
{
    using S = StyleBrushSet;
    switch (objectType) {
    case 1:
        return isControlObject ? ObjectKeys{&S::objectControl, &S::objectControlSelect}
                               : ObjectKeys{&S::objectVideo, &S::objectVideoSelect};
    case 2:
        return {&S::objectAudio, &S::objectAudioSelect};
    case 3:
        return {&S::objectVideo, &S::objectVideoSelect};
    case 4:
    case 6:
        return {&S::objectVideoFilter, &S::objectVideoFilterSelect};
    case 5:
        return {&S::objectAudioFilter, &S::objectAudioFilterSelect};
    case 7:
    case 9:
        return {&S::objectVideoEffect, &S::objectVideoEffectSelect};
    case 8:
        return {&S::objectAudioEffect, &S::objectAudioEffectSelect};
    default:
        return {&S::objectControl, &S::objectControlSelect};
    }
}

}  // namespace

const std::array<StyleBrushSet::Entry, StyleBrushSet::kCount>& StyleBrushSet::entries()
{
    return kEntries;
}

// Each lambda captures its table row by reference, which stays valid because kEntries has static
// storage. It does not capture this, so a generator carries no tie to the set it sits in.
StyleBrushSet::StyleBrushSet()
{
    for (const Entry& entry : kEntries) {
        // The slot is written only after the make function returns, so an error raised while
        // reading the colour leaves the slot as it was.
        if (entry.solid) {
            (this->*entry.solid).generator = [&entry](std::shared_ptr<SolidColorBrush>* slot) {
                *slot = makeSolid(entry);
            };
        } else {
            (this->*entry.gradient).generator = [&entry](std::shared_ptr<LinearGradientBrush>* slot) {
                *slot = makeGradient(entry);
            };
        }
    }
}

// Returns the holder, not a brush: choosing it makes nothing, and the reference is good only as
// long as the set lives.
StyleBrushSet::Gradient& getObjectGradientBrush(StyleBrushSet& set, std::int32_t objectType, bool isControlObject)
{
    return set.*objectKeys(objectType, isControlObject).body;
}

StyleBrushSet::Solid& getObjectColorBrush(StyleBrushSet& set, std::int32_t objectType, bool isControlObject)
{
    return set.*objectKeys(objectType, isControlObject).select;
}

}  // namespace Resource
