#pragma once

#include "media/ComResource.h"
#include "platform/draw/Brush.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace Resource {

// How a brush is made from its key's value (a colour or a comma-separated list of colours).
enum class StyleBrushKind {
    Plain,      // solid, the key's colour
    Indexed,    // solid, the list's colour at the entry's index (its last colour beyond the list)
    HalfAlpha,  // solid, the key's colour at half its alpha
    Gradient,   // the list's first colour at 0, its last at 1
    Fade,       // the list's last colour at 0, the same colour transparent at 1
};

// A window's brushes of the "Color" style keys, in their fixed order. A brush is made on its
// first use and kept, so it reads the style settings then: a colour changed later reaches
// only brushes not yet made. Drawing-layer brushes serve every target, so the set names none;
// each window still holds its own set.
class StyleBrushSet {
public:
    using Solid = Media::ComResource<Platform::Draw::SolidColorBrush>;
    using Gradient = Media::ComResource<Platform::Draw::LinearGradientBrush>;

    // One place of the order: the key, how it becomes a brush, and its holder (one of the two
    // members is set).
    struct Entry {
        const char* key;
        StyleBrushKind kind;
        std::size_t index;
        Solid StyleBrushSet::*solid;
        Gradient StyleBrushSet::*gradient;
    };
    static constexpr std::size_t kCount = 92;
    static const std::array<Entry, kCount>& entries();

    // Only sets the generators; nothing is made yet.
    StyleBrushSet();
    StyleBrushSet(const StyleBrushSet&) = delete;
    StyleBrushSet& operator=(const StyleBrushSet&) = delete;

    // Declared in the set's order, so they are released in reverse order.
    Solid background;
    Solid windowBorder;
    Solid windowSeparator;
    Solid grouping;
    Solid groupingHover;
    Solid groupingSelect;
    Solid groupingSeparator;
    Solid border;
    Solid borderFocus;
    Solid borderSelect;
    Solid borderHalf;
    Solid footer;
    Solid footerProgress0;
    Solid footerProgress1;
    Solid titleHeader;
    Solid text;
    Solid textDisable;
    Solid textSelect;
    Solid buttonBody;
    Solid buttonBodyHover;
    Solid buttonBodyPress;
    Solid buttonBodyDisable;
    Solid buttonBodySelect;
    Solid sliderCursor;
    Solid sliderThumbBody;
    Solid sliderThumbBodyFocus;
    Solid sliderThumbBorder;
    Solid trackBarRange;
    Solid zoomGauge;
    Solid zoomGaugeHover;
    Solid zoomGaugeOff;
    Solid zoomGaugeOffHover;
    Solid layer;
    Solid layerHeader;
    Solid layerHover;
    Solid layerDisable;
    Solid layerSelect;
    Solid layerRange;
    Solid layerRangeFrame;
    Gradient objectVideo;
    Solid objectVideoSelect;
    Gradient objectVideoFilter;
    Solid objectVideoFilterSelect;
    Gradient objectVideoEffect;
    Solid objectVideoEffectSelect;
    Gradient objectAudio;
    Solid objectAudioSelect;
    Gradient objectAudioFilter;
    Solid objectAudioFilterSelect;
    Gradient objectAudioEffect;
    Solid objectAudioEffectSelect;
    Gradient objectControl;
    Solid objectControlSelect;
    Gradient objectAudioFade;
    Gradient objectVideoFade;
    Gradient clippingObjectFade;
    Gradient objectTempBufferFade;
    Solid clippingObjectMask;
    Solid objectHover;
    Solid objectSection;
    Solid objectWaveform0;
    Solid objectWaveform1;
    Solid frameRangeSelect;
    Solid frameRangeOutside;
    Solid frameCursor;
    Solid frameCursorWide;
    Solid playerCursor;
    Solid guideLine;
    Solid gridLine;
    Solid anchor;
    Solid anchorLine;
    Solid anchorIn;
    Solid anchorOut;
    Solid anchorSelect;
    Solid anchorHover;
    Solid anchorEdge;
    Solid handleX;
    Solid handleY;
    Solid handleZ;
    Solid handleXHover;
    Solid handleYHover;
    Solid handleZHover;
    Solid handleXHalf;
    Solid handleYHalf;
    Solid handleZHalf;
    Solid outsideDisplay;
    Solid levelMeterRed0;
    Solid levelMeterRed1;
    Solid levelMeterYellow0;
    Solid levelMeterYellow1;
    Solid levelMeterGreen0;
    Solid levelMeterGreen1;
};

// Timeline object bars: the body (gradient) and selected (solid) brush of an object kind
// (1 to 10) and its control flag.
StyleBrushSet::Gradient& getObjectGradientBrush(StyleBrushSet& set, std::int32_t objectType, bool isControlObject);
StyleBrushSet::Solid& getObjectColorBrush(StyleBrushSet& set, std::int32_t objectType, bool isControlObject);

}  // namespace Resource
