/*
 * Turns a text setting into pictures. For rendering, inputVideo expands the script blocks, builds
 * a Media::TextDraw, lays it out, and then either returns one image or lets drawParts send
 * character parts through the object's output. For editing, the event handler keeps the cached
 * display name and, when fitting is on, the object's length in step with the text. Both sides get
 * their TextDraw from makeDraw, but the length is measured on the unexpanded text with the
 * settings' first points. Layout has to run before display time, metrics, lines or parts are read.
 */
#include "effect/object/TextInput.h"

#include <algorithm>
#include <cmath>

#include "core/File.h"
#include "core/FileName.h"
#include "core/Log.h"
#include "core/Text.h"
#include "effect/EffectEvent.h"
#include "effect/LayerDropFileRegistration.h"
#include "effect/OperationTable.h"
#include "effect/movement/MovementLookup.h"
#include "effect/object/MediaInputFetch.h"
#include "effect/object/ObjectEventEdit.h"
#include "media/ResourceBuffer.h"
#include "project/LayerObjectManager.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UpdateSection.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {
    {"inputVideo", true}, {"getDisplayName", true}, {"onEffectEvent", true}, {"acceptsFileExtension", true},
    {"updateItemVisibility", true}
};
constexpr OperationTable kOperations{"Effect::TextInput", kRows};

// placePart gets radians from atan2, while view.rotation is added up in degrees.
constexpr double kDegreesPerRadian = 57.295776;

std::array<float, 4> rgba(const Media::ColorF& color)
{
    return {color.r, color.g, color.b, color.a};
}

// Seconds of the scene's frames.
double framesToSeconds(const Render::RenderVideoTargetObject& context, double frames)
{
    // A missing scene or a rate that cannot be divided by gives 0 seconds, which scrollRegion in
    // turn takes as "cut nothing".
    const Edit::Scene* scene = context.scene;
    if (scene == nullptr || scene->videoRate <= 0 || scene->videoScale <= 0) {
        return 0.0;
    }
    // frames is a double, so nothing is lost to integer division: 30 frames at rate 30000 and
    // scale 1001 give 1.001 seconds.
    return frames * scene->videoScale / scene->videoRate;
}

}  // namespace

TextInput::TextInput() : ScriptEffect(L"テキスト", EffectKind::Input, EffectMedia::Video, L"")
{
    declareOperations(kOperations);
    runsProjectText = true;
    // These four bear on what onEffectEvent refreshes: text on the shown name and the length,
    // speed and fitToText on the length, separateObjects on the rows.
    speed.notifyChange = true;
    text.notifyChange = true;
    separateObjects.notifyChange = true;
    fitToText.notifyChange = true;
}

TextInput::~TextInput() = default;

const System::SelectList& TextInput::getDecorationList()
{
    // Built on the first call and shared by all instances. makeDraw passes the chosen number
    // straight to Media::textDecoration, so numbers and labels must keep matching what that
    // function returns.
    static const System::SelectList list{{0, L"標準文字"},       {1, L"影付き文字"},     {2, L"影付き文字(薄)"},
                                         {3, L"縁取り文字"},     {4, L"縁取り文字(細)"}, {5, L"縁取り文字(太)"},
                                         {6, L"縁取り文字(角)"}};
    return list;
}

const System::SelectList& TextInput::getAlignmentList()
{
    // The numbers go unchanged to Media::textAlignment, in makeDraw and again when the box and the
    // parts are placed, so an entry can't be renumbered here alone.
    static const System::SelectList list{
        {0, L"左寄せ[上]"},     {1, L"中央揃え[上]"},   {2, L"右寄せ[上]"},     {3, L"左寄せ[中]"},
        {4, L"中央揃え[中]"},   {5, L"右寄せ[中]"},     {6, L"左寄せ[下]"},     {7, L"中央揃え[下]"},
        {8, L"右寄せ[下]"},     {9, L"縦書 上寄[右]"},  {10, L"縦書 中央[右]"}, {11, L"縦書 下寄[右]"},
        {12, L"縦書 上寄[中]"}, {13, L"縦書 中央[中]"}, {14, L"縦書 下寄[中]"}, {15, L"縦書 上寄[左]"},
        {16, L"縦書 中央[左]"}, {17, L"縦書 下寄[左]"}};
    return list;
}

std::wstring TextInput::shortenText(const std::wstring& text)
{
    constexpr std::size_t kLimit = 100;
    const auto isControl = [](wchar_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); };
    // Both conditions must hold for the text to pass unchanged; a plain text of exactly 100
    // characters still does, while a short one with a tab goes through the loop below.
    if (text.size() <= kLimit && std::none_of(text.begin(), text.end(), isControl)) {
        return text;
    }
    std::wstring shown = text.substr(0, kLimit);
    for (wchar_t& c : shown) {
        // The line feed is tested before the other control characters, as it is one too and would
        // become a space. A carriage return and line feed between "a" and "b" show as a space
        // followed by the return symbol.
        if (c == L'\n') {
            c = 0x23CE;
        } else if (isControl(c)) {
            c = L' ';
        }
    }
    // Tests the original's length, since shown is already cut: 101 characters end up as 100 plus
    // the three dots.
    if (text.size() > kLimit) {
        shown += L"...";
    }
    return shown;
}

std::wstring TextInput::getDisplayName()
{
    // Undo and redo put other values in place without an event.
    if (changed) {
        // Lowered as soon as it is seen, so that later calls can use the cached name again until
        // the next change.
        changed = false;
        displayNameValid_ = false;
    }
    // Checked ahead of the cache, so the effect's own name is neither stored in displayName_ nor
    // hidden by an older text kept there.
    if (text.text.empty()) {
        return EffectBase::getDisplayName();
    }
    if (!displayNameValid_) {
        displayName_ = shortenText(text.text);
        displayNameValid_ = true;
    }
    return displayName_;
}

bool TextInput::onEffectEvent(EffectEvent& event)
{
    switch (event.kind) {
    case 7:
        displayNameValid_ = false;
        return true;
    case 1:
        // The changed item is recognised by its address. This one alters neither the name nor the
        // measured time, so both steps below are skipped.
        if (event.argument.pointer == &separateObjects) {
            MediaInputFetch::markRowsChanged(event);
            return true;
        }
        displayNameValid_ = false;
        // The result is dropped on purpose of the return value: a changed item counts as handled
        // even when the length stays as it was. Kinds 4 and 5 instead report whether a length was
        // set.
        fitLength(event);
        return true;
    case 2:
        displayNameValid_ = false;
        return loadTextFile(event);
    case 4:
    case 5:
        return fitLength(event);
    default:
        return false;
    }
}

bool TextInput::loadTextFile(EffectEvent& event)
{
    const auto* dropped = static_cast<const std::wstring*>(event.argument.pointer);
    std::wstring loaded;
    // The file is read into a local string, so a null argument or a failed read leaves the present
    // text untouched and reports the event as not handled.
    if (dropped == nullptr || !System::File::readTextFile(System::FileName::expandedPath(*dropped), loaded)) {
        if (const auto& post = effectHooks().postStatusMessage) {
            post(L"ファイルの読み込みに失敗しました");
        }
        return false;
    }
    text.text = std::move(loaded);
    ObjectEventEdit::markChanged(event);
    return true;
}

double TextInput::getDisplayTime()
{
    const std::wstring& source = text.text;
    if (source.empty()) {
        return 0.0;
    }
    // Script blocks are measured as written, not by their output, because no render context exists
    // here to run them with. The two strings stay in locals because makeDraw passes on bare
    // pointers to their characters.
    const std::u16string wide = Media::toUtf16(source);
    const std::u16string family = Media::toUtf16(EffectItemFontSelect::getFontList().getName(font.value));
    const std::unique_ptr<Media::TextDraw> draw = makeDraw(wide, family, nullptr, 0.0);
    draw->layout(nullptr);
    return draw->displayTime;
}

bool TextInput::fitLength(EffectEvent& event)
{
    // getDisplayTime uses only the first point of speed, so its answer can't stand for a speed
    // that moves. Objects with section offsets also keep their length.
    if (!fitToText.value || event.object == nullptr || !event.object->frame.sectionOffsets.empty()
        || (speed.movement != nullptr && speed.movement != MovementLookup::getNoMove())) {
        return false;
    }
    const double seconds = getDisplayTime();
    auto* layers = ObjectEventEdit::layersOf(event);
    if (seconds <= 0.0 || layers == nullptr) {
        return false;
    }
    const auto [rate, scale] = ObjectEventEdit::sceneRate(event);
    // Truncates to whole frames: 2.5 seconds at rate 30 and scale 1 give 75. The small addend
    // keeps a product such as 74.9999999999 from falling to 74.
    const auto length = static_cast<std::int32_t>(std::trunc(seconds * rate / scale + 1e-9));
    // A text that needs less than one frame, such as 0.02 seconds at 30 frames a second, comes out
    // as 0 and must not become the object's length.
    if (length <= 0) {
        return false;
    }
    // The record has to be pushed before setObjectLength alters the object. For kinds 4 and 5 none
    // is pushed here.
    if (event.kind != 4 && event.kind != 5) {
        ObjectEventEdit::pushObjectRecord(event);
    }
    layers->setObjectLength(*event.object, length, event.kind == 4);
    event.scope->objectsChanged = true;
    ObjectEventEdit::markChanged(event);
    return true;
}

bool TextInput::acceptsFileExtension(EffectEvent&, const std::vector<std::wstring>& paths)
{
    // Only the first path decides. The emptiness test must come first, as front() needs an
    // element.
    return !paths.empty() && System::FileName::getExtension(paths.front()) == L"txt";
}

void TextInput::updateItemVisibility()
{
    // The two rows exclude each other because the render paths do: only drawParts follows the
    // movement path, and inputVideo returns from the separate-object branch before it reaches auto
    // scrolling.
    onMovementPath.hasRow = separateObjects.value;
    autoScroll.hasRow = !separateObjects.value;
}

std::shared_ptr<EffectBase> TextInput::create()
{
    return std::make_shared<TextInput>();
}

void TextInput::createResource()
{
    // The old resource must exist, since its name is read before the pointer is replaced. The
    // engine is then set only if the hook is present.
    resource = std::make_shared<ScriptResource>(resource->name);
    if (const auto& engine = effectHooks().defaultScriptEngine) {
        resource->engine = engine();
    }
    registerLayerDropFile(L"テキストオブジェクト", *this, L"TxtFile (*.txt)\0*.txt\0");
}

std::wstring TextInput::expandText(const std::wstring& source, const BlockRunner& run)
{
    // The blocks of <\?([^\x00]*?)\?>, found without a regular expression, whose
    // backtracking would recurse once a character over a long text.
    std::vector<std::wstring> blocks;
    // Runs parallel to blocks: code[i] is what blocks[i] executes, and results[i] later answers
    // both.
    std::vector<std::string> code;
    std::size_t at = source.find(L"<?");
    while (at != std::wstring::npos) {
        // Searching behind the opener keeps its question mark from also serving as the closer, so
        // "<?>" is no block. Without a closer here no later opener can have one either, so the
        // scan ends.
        const std::size_t close = source.find(L"?>", at + 2);
        if (close == std::wstring::npos) {
            break;
        }
        const std::wstring body = source.substr(at + 2, close - at - 2);
        if (body.find(L'\0') != std::wstring::npos) {
            // Steps on by one character only, not past the closer, because another opener inside
            // the rejected body may still start a valid block.
            at = source.find(L"<?", at + 1);
            continue;
        }
        std::wstring whole = source.substr(at, close + 2 - at);
        // Identical blocks all take the first one's result.
        if (std::find(blocks.begin(), blocks.end(), whole) == blocks.end()) {
            code.push_back(System::wideToUtf8(!body.empty() && body.front() == L'=' ? L"mes(" + body.substr(1) + L")"
                                                                                    : body));
            blocks.push_back(std::move(whole));
        }
        at = source.find(L"<?", close + 2);
    }
    // Text without blocks returns before run is looked at, so it needs no script engine.
    if (blocks.empty()) {
        return source;
    }
    std::vector<TextScriptResult> results;
    try {
        if (!run) {
            throw std::runtime_error("no script engine");
        }
        results = run(code);
    } catch (const std::exception& e) {
        // An exception from the whole run marks every block as failed with the same message. The
        // loop below then logs and blanks each one, and the plain text around them is still drawn.
        results.assign(blocks.size(), TextScriptResult{{}, true, e.what()});
    }
    // Keeps results[i] in range below if run answered with fewer results than there are blocks.
    results.resize(blocks.size());
    std::wstring working = source;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (results[i].failed) {
            System::Log::warn("Effect::TextInput::expandScript", "script exception: %s", results[i].error.c_str());
            results[i].text.clear();
        }
        System::replaceAll(working, blocks[i], results[i].text);
    }
    return working;
}

std::wstring TextInput::expandScript(Render::RenderVideoTargetObject& context)
{
    return expandText(text.text, [this, &context](const std::vector<std::string>& blocks) {
        const auto& run = effectHooks().runTextScripts;
        // expandText sees a callable that is set, so a missing hook has to be reported from
        // inside. The exception is caught there and blanks the blocks instead of ending the
        // render.
        if (!run) {
            throw std::runtime_error("no script engine");
        }
        return run(*this, context, blocks);
    });
}

std::unique_ptr<Media::TextDraw> TextInput::makeDraw(const std::u16string& wide, const std::u16string& family,
                                                     const Render::RenderVideoTargetObject* context, double seconds)
{
    // Without a context, as when measuring, there is no time to evaluate at, so the first point's
    // value is used.
    const auto value = [context](const EffectItemNumber& item) {
        return context != nullptr ? item.getValue(*context) : item.getPointValueDouble(0);
    };
    const Media::TextDecoration& look = Media::textDecoration(decoration.value);
    const Media::TextAlignment& align = Media::textAlignment(alignment.value);
    const std::array<float, 4> front = rgba(color.getColor(context));
    const std::array<float, 4> back = rgba(decorationColor.getColor(context));
    return std::make_unique<Media::TextDraw>(
        wide.c_str(), family.c_str(), static_cast<float>(value(size)), look.borderRatio, look.shadowFactor,
        look.roundStroke, bold.value, italic.value, align.vertical, align.paragraph, static_cast<float>(value(spacing)),
        static_cast<float>(value(lineSpacing)), seconds, value(speed), front.data(), back.data());
}

// With width 200 at 3 of 10 seconds the cut is 60 and 140 columns stay: from x 60 for a single
// horizontal line, from x 0 for vertical text. Several horizontal lines do the same sum on the
// height and keep the bottom rows.
TextInput::Region TextInput::scrollRegion(std::int32_t width, std::int32_t height, bool vertical, bool severalLines,
                                          double u, double d)
{
    Region kept{0, 0, width, height};
    if (d <= 0.0) {
        return kept;
    }
    const double progress = u / d;
    if (vertical || !severalLines) {
        const auto cut = static_cast<std::int32_t>(std::lround(width * progress));
        // The inner max stops a negative u from widening the region; the outer one stops a u
        // beyond d from giving a negative width.
        kept.width = std::max(width - std::max(cut, 0), 0);
        // Vertical text begins at the right: the left part stays.
        kept.x = vertical ? 0 : width - kept.width;
    } else {
        const auto cut = static_cast<std::int32_t>(std::lround(height * progress));
        kept.height = std::max(height - std::max(cut, 0), 0);
        kept.y = height - kept.height;
    }
    if (kept.width == 0 || kept.height == 0) {
        // Both sides become 0 whichever one ran out, which lets inputVideo test the width alone.
        return Region{};
    }
    return kept;
}

void TextInput::placePart(Render::RenderVideoTargetObject& part, const Media::TextDraw::PartsObject& object,
                          const PartFrame& frame)
{
    const Media::TextAlignment& align = Media::textAlignment(frame.alignment);
    part.instanceIndex = object.index;
    // Converts the part's time from seconds to frames: 0.5 at rate 30 and scale 1 gives 15. The
    // addend stops a value a hair under a whole frame from losing one.
    part.startOffset = static_cast<std::int32_t>(std::trunc(object.time * frame.rate / frame.scale + 1e-9));
    Render::RenderVideoTargetObjectView& view = part.view;
    // The part's own picture turns about its own centre.
    view.centre[0] = view.centre[1] = view.centre[2] = 0.0f;
    // Moves from layout coordinates to the anchor: with width 200, anchorX 0 and object.x 30 the
    // part lies at -70; an anchorX of -0.5 leaves it at 30.
    double x = -(0.5 + align.anchorX) * frame.width + object.x;
    double y = -(0.5 + align.anchorY) * frame.height + object.y;
    if (frame.onPath && frame.pathPosition) {
        // Along the line (down it for vertical text) the part follows the movement path.
        double length = align.vertical ? frame.height : frame.width;
        if (length <= 1.0) {
            length = 1e6;
        }
        const double along = align.vertical ? object.y : object.x;
        const double across = align.vertical ? x : y;
        const double extent = align.vertical ? object.cellHeight : object.cellWidth;
        // Samples the path where the cell begins and where it ends. A cell 20 wide at 50 on a line
        // of 200 uses the fractions 0.25 and 0.35.
        const std::array<double, 2> at = frame.pathPosition(std::clamp(along / length, 0.0, 1.0));
        const std::array<double, 2> ahead = frame.pathPosition(std::clamp((along + extent) / length, 0.0, 1.0));
        double angle = 0.0;
        // Equal points give no direction, so the angle stays 0; otherwise vertical text on a
        // resting object would get the quarter turn subtracted. That quarter turn leaves vertical
        // text upright when the path runs straight down.
        if (at != ahead) {
            angle = std::atan2(ahead[1] - at[1], ahead[0] - at[0]) - (align.vertical ? M_PI / 2.0 : 0.0);
        }
        // The offset across the line turns with the part.
        const double cx = align.vertical ? across : 0.0;
        const double cy = align.vertical ? 0.0 : across;
        // across was taken before x and y are overwritten here. For horizontal text at an angle of
        // 90 degrees, an offset of 10 across the line becomes -10 in x and 0 in y.
        x = at[0] + cx * std::cos(angle) - cy * std::sin(angle);
        y = at[1] + cx * std::sin(angle) + cy * std::cos(angle);
        view.rotation[2] += static_cast<float>(angle * kDegreesPerRadian);
    }
    // Position and rotation are added and scale is multiplied, so the part builds on the placement
    // its copied view already holds.
    view.position[0] += static_cast<float>(x);
    view.position[1] += static_cast<float>(y);
    view.position[2] += object.z;
    view.scale[0] *= object.scaleW;
    view.scale[1] *= object.scaleH;
    view.rotation[2] += object.rotation;
}

void TextInput::drawParts(Render::RenderVideoTargetObject& context, Media::TextDraw& draw)
{
    draw.partsMode = true;
    const std::int32_t atlasWidth = draw.getAtlasWidth();
    const std::int32_t atlasHeight = draw.getAtlasHeight();
    if (atlasWidth <= 0 || atlasHeight <= 0 || context.view.target == nullptr) {
        return;
    }
    // An oversized atlas is capped at the limit and still drawn, whereas inputVideo returns no
    // picture for an oversized box.
    const auto limit = static_cast<std::int32_t>(Media::ResourceBuffer::kMaxSize);
    Media::ResourceBuffer atlas(static_cast<std::uint32_t>(std::min(atlasWidth, limit)),
                                static_cast<std::uint32_t>(std::min(atlasHeight, limit)));
    const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    atlas.clear(clear);
    draw.drawToBuffer(atlas);
    // Set before the callback below copies the context, so each part's copy carries the total next
    // to its own instanceIndex.
    context.instanceCount = static_cast<std::int32_t>(draw.parts.size());

    const Media::TextBox box = Media::textBox(draw.getMetrics(), Media::textAlignment(alignment.value));
    PartFrame frame;
    frame.width = draw.contentWidth;
    frame.height = draw.contentHeight;
    frame.alignment = alignment.value;
    if (context.scene != nullptr && context.scene->videoRate > 0 && context.scene->videoScale > 0) {
        frame.rate = context.scene->videoRate;
        frame.scale = context.scene->videoScale;
    }
    frame.onPath = onMovementPath.value;
    // The path is read from the object's frame range. Without an object pathPosition stays empty,
    // and placePart falls back to the plain layout position.
    if (frame.onPath && context.object) {
        const Render::RenderVideoTargetObjectView now = context.getOutputView();
        frame.pathPosition = [&context, now](double fraction) -> std::array<double, 2> {
            // Works on a copy so that trying other frames leaves the real context alone. For a
            // range of frames 0 to 80 the fraction 0.25 looks at frame 20; time and section time
            // must follow the frame before the view is asked for.
            Render::RenderVideoTargetObject at = context;
            const Edit::ObjectFrameSection& range = context.object->frame;
            at.frame = range.start + static_cast<std::int32_t>(std::lround(fraction * (range.end - range.start)));
            at.time = at.frame;
            at.updateSectionTime();
            const Render::RenderVideoTargetObjectView view = at.getOutputView();
            // Returned relative to the present position, because placePart adds the result to a
            // view position.
            return {double(view.position[0]) - now.position[0], double(view.position[1]) - now.position[1]};
        };
    } else {
        // Belongs to the object as a whole; placePart zeroes the centre in the copies used for the
        // parts.
        context.view.centre[0] = static_cast<float>(box.centreX);
        context.view.centre[1] = static_cast<float>(box.centreY);
    }
    Media::RenderBuffer& target = *context.view.target;
    draw.drawParts(atlas, [&](std::unique_ptr<Media::ResourceBuffer> image, const Media::TextDraw::PartsObject& part) {
        // A fresh copy for each part keeps its placement and its effects' changes from reaching
        // the next one. It is placed before the effects run, so they see its index and start
        // offset, and effects that give back no image leave the part undrawn.
        Render::RenderVideoTargetObject copy = context;
        placePart(copy, part, frame);
        image = part.applyEffects(copy, std::move(image), &context);
        if (image) {
            copy.outputVideo(target, std::move(image));
        }
    });
    if (frame.onPath) {
        context.callOutputAnchors(0, 0);
    } else {
        context.callOutputAnchors(box.width, box.height);
    }
}

std::unique_ptr<Media::ResourceBuffer> TextInput::inputVideo(Render::RenderVideoTargetObject& context)
{
    const std::wstring expanded = expandScript(context);
    if (expanded.empty()) {
        return nullptr;
    }
    // Without an object the current frame counts as the start, so the text is drawn at 0 seconds.
    const std::int32_t start = context.object ? context.object->frame.start : context.frame;
    const double seconds = framesToSeconds(context, context.frame - start);
    const std::u16string wide = Media::toUtf16(expanded);
    const std::u16string family = Media::toUtf16(EffectItemFontSelect::getFontList().getName(font.value));
    const std::unique_ptr<Media::TextDraw> draw = makeDraw(wide, family, &context, seconds);
    draw->layout(nullptr);
    if (separateObjects.value) {
        drawParts(context, *draw);
        // The parts have already gone to the output, so there is no image left for the caller to
        // draw.
        return nullptr;
    }
    const Media::TextDraw::Metrics metrics = draw->getMetrics();
    const Media::TextAlignment& align = Media::textAlignment(alignment.value);
    Media::TextBox box = Media::textBox(metrics, align);
    const auto limit = static_cast<std::int32_t>(Media::ResourceBuffer::kMaxSize);
    if (box.width <= 0 || box.height <= 0 || box.width > limit || box.height > limit) {
        return nullptr;
    }
    auto image = std::make_unique<Media::ResourceBuffer>(static_cast<std::uint32_t>(box.width),
                                                         static_cast<std::uint32_t>(box.height));
    const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    image->clear(clear);
    draw->drawToBuffer(*image);
    if (autoScroll.value && context.object) {
        const double length = framesToSeconds(context, context.object->frame.end - start + 1);
        const Region kept = scrollRegion(box.width, box.height, align.vertical, draw->lines.size() > 1, seconds, length);
        if (kept.width == 0) {
            return nullptr;
        }
        if (kept.width != box.width || kept.height != box.height) {
            auto cut = std::make_unique<Media::ResourceBuffer>(static_cast<std::uint32_t>(kept.width),
                                                               static_cast<std::uint32_t>(kept.height));
            cut->copyFromRegion(*image, kept.x, kept.y, static_cast<std::uint32_t>(kept.width),
                                static_cast<std::uint32_t>(kept.height));
            image = std::move(cut);
            // The box is worked out again from the shortened metrics, so that its centre fits the
            // cut image and not the full text.
            Media::TextDraw::Metrics shortened = metrics;
            shortened.width -= static_cast<float>(box.width - kept.width);
            shortened.height -= static_cast<float>(box.height - kept.height);
            box = Media::textBox(shortened, align);
        }
    }
    // Written last, from the box of the image really returned, as scrolling may have replaced it.
    context.view.centre[0] = static_cast<float>(box.centreX);
    context.view.centre[1] = static_cast<float>(box.centreY);
    return image;
}

}  // namespace Effect
