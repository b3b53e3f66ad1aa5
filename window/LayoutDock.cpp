/*
 * Arranges docked panels by their normalised edges and lets the separators between them be
 * dragged. areaLayout is the central step: it turns rough edges into a tiling, and the move
 * methods and showLeavesRoom rely on it to tidy up after a change. A drag runs hitSeparator, then
 * trace, then drag, which share dragList, axis and position. An exchange during a drag cuts the
 * list to a single handle, from which reacquirePoint finds the separator again. Panels are held as
 * bare pointers, so a panel has to be unregistered before it is destroyed.
 */
#include "window/LayoutDock.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "window/WindowClient.h"

namespace Window {

namespace {

constexpr float kEdgeTolerance = 1e-4f;
constexpr float kMinimumExtent = 0.001f;

// Bounding box of a set of panels. The empty flag is needed because zero edges are no neutral
// start: merging a first panel at 0.4 to 0.7 with them would give 0 to 0.7, so add() replaces the
// box the first time.
struct Box {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
    bool empty = true;

    void add(const WindowClient& c)
    {
        if (empty) {
            *this = Box{c.left, c.top, c.right, c.bottom, false};
            return;
        }
        left = std::min(left, c.left);
        top = std::min(top, c.top);
        right = std::max(right, c.right);
        bottom = std::max(bottom, c.bottom);
    }
    float width() const { return empty ? 0.0f : right - left; }
    float height() const { return empty ? 0.0f : bottom - top; }
};

// Edges that meet may come from different calculations and differ by rounding, so they are matched
// within a tolerance instead of exactly.
bool near(float a, float b)
{
    return std::fabs(a - b) <= kEdgeTolerance;
}

// Columns stack their panels top to bottom, the other areas left to right.
bool stacksAlongY(std::int32_t area)
{
    return area == AreaLeft || area == AreaRight;
}

void swapRect(WindowClient& a, WindowClient& b)
{
    std::swap(a.left, b.left);
    std::swap(a.top, b.top);
    std::swap(a.right, b.right);
    std::swap(a.bottom, b.bottom);
}

// The anchor stays put and distances from it are multiplied by k: with anchor 1 and k 0.8, an edge
// at 0 goes to 0.2 and an edge at 1 stays.
void scaleTowards(float& value, float anchor, float k)
{
    value = anchor + (value - anchor) * k;
}

// The part of `length` that an extent `a` takes beside `b`; none while `b` is
// empty, when `a` keeps the whole length.
std::optional<float> sharePart(float a, float b, float length)
{
    a = std::max(a, 0.0f);
    b = std::max(b, 0.0f);
    if (b <= 0) {
        return std::nullopt;
    }
    return length * a / (a + b);
}

}  // namespace

// Returns a reference, so callers can move the edge through it, as drag does. An index outside the
// first three cases yields the bottom edge.
float& edgeOf(WindowClient& client, std::int32_t edge)
{
    switch (edge) {
    case EdgeLeft:
        return client.left;
    case EdgeTop:
        return client.top;
    case EdgeRight:
        return client.right;
    default:
        return client.bottom;
    }
}

// Each panel gives up s pixels at its right and bottom for the separator, and x starts one pixel
// in. With width 1000 and s 4, a panel from 0 to 0.5 covers x 1 to 496 and its right neighbour
// starts at 501, which leaves 497 to 500 between them.
WindowRect dockedPixelRect(const WindowClient& c, std::int32_t width, std::int32_t height, std::int32_t s)
{
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const auto truncated = [](float value) { return static_cast<std::int32_t>(value); };
    // A panel squeezed to nothing at the far edge would start past the layout
    // area's last pixel; it stays an empty rectangle on that edge instead.
    const std::int32_t lastX = width - s + 1;
    const std::int32_t lastY = height - s;
    const std::int32_t x0 = std::min(truncated(w * c.left) + 1, lastX);
    const std::int32_t y0 = std::min(truncated(h * c.top), lastY);
    // The inner max stops a panel narrower than s from getting a negative width. The clamp needs
    // x0 to be no greater than lastX, which the min above ensures.
    const std::int32_t x1 = std::clamp(std::max(truncated(w * c.right) - s, truncated(w * c.left)) + 1, x0, lastX);
    const std::int32_t y1 = std::clamp(std::max(truncated(h * c.bottom) - s, truncated(h * c.top)), y0, lastY);
    return WindowRect{x0, y0, x1 - x0, y1 - y0};
}

// The name identifies the entry: a panel registered under a known name takes over that slot and
// its order number, and only a new name is appended.
void DockState::registerClient(WindowClient* client)
{
    for (Registration& entry : registry) {
        if (entry.name == client->name) {
            entry.client = client;
            return;
        }
    }
    registry.push_back({client->name, static_cast<std::int32_t>(registry.size()), client});
}

// The registry entry stays with a null client, so the name keeps its order. docked and dragList
// must drop the pointer, because the loops over them dereference it without a check.
void DockState::unregisterClient(WindowClient* client)
{
    for (Registration& entry : registry) {
        if (entry.client == client) {
            entry.client = nullptr;
        }
    }
    docked.erase(std::remove(docked.begin(), docked.end(), client), docked.end());
    for (auto it = dragList.begin(); it != dragList.end();) {
        it = it->client == client ? dragList.erase(it) : it + 1;
    }
}

std::vector<WindowClient*> DockState::registeredClients() const
{
    std::vector<WindowClient*> clients;
    for (const Registration& entry : registry) {
        if (entry.client != nullptr) {
            clients.push_back(entry.client);
        }
    }
    return clients;
}

// Null for an unknown name, and also for a name whose panel has been unregistered.
WindowClient* DockState::findClient(const std::wstring& name) const
{
    for (const Registration& entry : registry) {
        if (entry.name == name) {
            return entry.client;
        }
    }
    return nullptr;
}

std::vector<WindowClient*> DockState::visibleOfArea(std::int32_t area) const
{
    std::vector<WindowClient*> result;
    for (WindowClient* c : docked) {
        if (c->area == area && !c->isHidden()) {
            result.push_back(c);
        }
    }
    return result;
}

std::vector<WindowClient*> DockState::sortedOfArea(std::int32_t area) const
{
    std::vector<WindowClient*> result = visibleOfArea(area);
    const bool alongY = stacksAlongY(area);
    std::stable_sort(result.begin(), result.end(), [alongY](const WindowClient* a, const WindowClient* b) {
        return alongY ? a->top < b->top : a->left < b->left;
    });
    return result;
}

// Areas are peeled off the unit square in the numeric order of their constants: each takes a strip
// of the region still left, and later areas share the remainder. The present edges count only as
// proportions and order, so overlaps and gaps left by a move or an insertion disappear here.
// Hidden panels are clamped but not placed.
void DockState::areaLayout()
{
    for (WindowClient* c : docked) {
        // The start is clamped before the end because it serves as the lower bound of the end's
        // clamp; stopping at 0.999 keeps that bound below 1.
        c->left = std::clamp(c->left, 0.0f, 0.999f);
        c->top = std::clamp(c->top, 0.0f, 0.999f);
        c->right = std::clamp(c->right, c->left, 1.0f);
        c->bottom = std::clamp(c->bottom, c->top, 1.0f);
    }
    Box region{0, 0, 1, 1, false};
    for (std::int32_t area = AreaLeft; area <= AreaCentre; ++area) {
        std::vector<WindowClient*> panels = visibleOfArea(area);
        if (panels.empty()) {
            continue;
        }
        Box bounds;
        for (const WindowClient* c : panels) {
            bounds.add(*c);
        }
        // Panels without extent in one direction get a token box, so their area still claims a
        // sliver beside the others.
        if (bounds.right <= bounds.left || bounds.bottom <= bounds.top) {
            bounds = Box{0, 0, 0.001f, 0.001f, false};
        }
        // Bounding box of the panels in later areas; its size decides how the region is split
        // between this area and them.
        Box rest;
        for (WindowClient* c : docked) {
            if (c->area > area && c->area <= AreaCentre && !c->isHidden()) {
                rest.add(*c);
            }
        }
        // With nothing left to place after this area, the target stays the whole region, so the
        // last occupied area fills the layout.
        Box target = region;
        const float regionWidth = region.right - region.left;
        const float regionHeight = region.bottom - region.top;
        switch (area) {
        case AreaLeft:
            // Shares are relative: bounds 0.25 wide beside a rest 1.0 wide, in a region of 1, take
            // 0.25 / 1.25 = 0.2. The target then ends at 0.2 and the next areas start there.
            if (const auto part = sharePart(bounds.width(), rest.width(), regionWidth)) {
                target.right = region.left + *part;
            }
            region.left = target.right;
            break;
        case AreaRight:
            if (const auto part = sharePart(bounds.width(), rest.width(), regionWidth)) {
                target.left = region.right - *part;
            }
            region.right = target.left;
            break;
        case AreaTop:
            if (const auto part = sharePart(bounds.height(), rest.height(), regionHeight)) {
                target.bottom = region.top + *part;
            }
            region.top = target.bottom;
            break;
        case AreaBottom:
            if (const auto part = sharePart(bounds.height(), rest.height(), regionHeight)) {
                target.top = region.bottom - *part;
            }
            region.bottom = target.top;
            break;
        default:
            break;
        }
        const bool alongY = stacksAlongY(area);
        // The sum of both edges is twice the midpoint, so overlapping panels are ordered by their
        // middles, not by their starts.
        std::sort(panels.begin(), panels.end(), [alongY](const WindowClient* a, const WindowClient* b) {
            return alongY ? a->top + a->bottom < b->top + b->bottom : a->left + a->right < b->left + b->right;
        });
        // Counting each panel for at least kMinimumExtent keeps total above zero and gives a
        // collapsed panel a slice. Sizes 0.2 and 0.6 in an extent of 1 become 0 to 0.25 and 0.25
        // to 1.
        float total = 0;
        for (const WindowClient* c : panels) {
            total += std::max(alongY ? c->bottom - c->top : c->right - c->left, kMinimumExtent);
        }
        const float start = alongY ? target.top : target.left;
        const float extent = alongY ? target.bottom - target.top : target.right - target.left;
        float used = 0;
        for (WindowClient* c : panels) {
            // This must be the same minimum as in total, or the slices would not add up to the
            // extent.
            const float size = std::max(alongY ? c->bottom - c->top : c->right - c->left, kMinimumExtent);
            const float from = start + extent * used / total;
            used += size;
            // The last slice ends exactly on the target, so no gap opens by rounding.
            const float to = c == panels.back() ? start + extent : start + extent * used / total;
            if (alongY) {
                c->left = target.left;
                c->right = target.right;
                c->top = from;
                c->bottom = to;
            } else {
                c->top = target.top;
                c->bottom = target.bottom;
                c->left = from;
                c->right = to;
            }
        }
    }
}

// The client's extent along the stacking axis is the room it asks for. An area with other shown
// panels shrinks those; an area without any is opened by squeezing the rest of the layout. The
// result is only approximate, and showLeavesRoom follows it with areaLayout.
void DockState::insertIntoArea(WindowClient& client)
{
    std::vector<WindowClient*> panels = visibleOfArea(client.area);
    // The client may already be shown in this area and must not shrink to make room for itself.
    panels.erase(std::remove(panels.begin(), panels.end(), &client), panels.end());
    if (!panels.empty()) {
        Box bounds;
        for (const WindowClient* c : panels) {
            bounds.add(*c);
        }
        const bool alongY = stacksAlongY(client.area);
        if (alongY) {
            client.left = bounds.left;
            client.right = bounds.right;
        } else {
            client.top = bounds.top;
            client.bottom = bounds.bottom;
        }
        const float from = alongY ? bounds.top : bounds.left;
        const float to = alongY ? bounds.bottom : bounds.right;
        const float length = std::max(to - from, kMinimumExtent);
        const float own = std::max(alongY ? client.bottom - client.top : client.right - client.left, kMinimumExtent);
        // The neighbours lose the client's share of the length. In an area from 0 to 1 with the
        // client at 0.75 to 1, k is 0.75, and panels at 0 to 0.5 and 0.5 to 1 become 0 to 0.375
        // and 0.375 to 0.75.
        const float k = (length - own) / length;
        // A client as long as the area leaves the neighbours as they are; a factor of zero would
        // collapse them and a negative one would turn them over.
        if (k > 0) {
            const float centre = alongY ? client.top + client.bottom : client.left + client.right;
            for (WindowClient* c : panels) {
                float& start = alongY ? c->top : c->left;
                float& end = alongY ? c->bottom : c->right;
                // Panels whose middle lies before the client's are drawn to the near end and the
                // others to the far end, which opens the gap around the client. The anchor is
                // chosen first because start and end are references that change below.
                const float anchor = start + end < centre ? from : to;
                scaleTowards(start, anchor, k);
                scaleTowards(end, anchor, k);
            }
        }
        return;
    }
    const float a = std::max(client.right - client.left, kMinimumExtent);
    const float b = std::max(client.bottom - client.top, kMinimumExtent);
    // The other shown panels give way towards the opposite side: a left client 0.2 wide turns a
    // panel from 0 to 1 into 0.2 to 1. A centre client moves nothing.
    for (WindowClient* c : docked) {
        if (c == &client || c->isHidden()) {
            continue;
        }
        switch (client.area) {
        case AreaLeft:
            scaleTowards(c->left, 1.0f, 1.0f - a);
            scaleTowards(c->right, 1.0f, 1.0f - a);
            break;
        case AreaRight:
            scaleTowards(c->left, 0.0f, 1.0f - a);
            scaleTowards(c->right, 0.0f, 1.0f - a);
            break;
        case AreaTop:
            scaleTowards(c->top, 1.0f, 1.0f - b);
            scaleTowards(c->bottom, 1.0f, 1.0f - b);
            break;
        case AreaBottom:
            scaleTowards(c->top, 0.0f, 1.0f - b);
            scaleTowards(c->bottom, 0.0f, 1.0f - b);
            break;
        default:
            break;
        }
    }
}

// Tries the change on the real panels, compares their pixel rectangles and then undoes it. The
// client has to be in docked, because only docked panels are saved, laid out and restored.
bool DockState::showLeavesRoom(WindowClient& client, std::int32_t width, std::int32_t height, std::int32_t s)
{
    struct Saved {
        WindowClient* client;
        float left, top, right, bottom;
        std::int32_t hide;
        WindowRect before;
    };
    std::vector<Saved> saved;
    for (WindowClient* c : docked) {
        saved.push_back({c, c->left, c->top, c->right, c->bottom, c->hide, dockedPixelRect(*c, width, height, s)});
    }
    insertIntoArea(client);
    client.hide = 0;
    areaLayout();
    bool room = true;
    for (const Saved& entry : saved) {
        const WindowClient& c = *entry.client;
        if (c.isHidden()) {
            continue;
        }
        const WindowRect after = dockedPixelRect(c, width, height, s);
        // Uses the saved flag, since the client's own has been cleared for the trial. The client
        // has no earlier size to defend and must simply reach the minimum.
        const bool shown = entry.hide == 0;
        // What a user works in: the panel less its fixed columns and rows.
        const std::int32_t beforeWidth = entry.before.width - c.fixedWidth;
        const std::int32_t beforeHeight = entry.before.height - c.fixedHeight;
        // A panel with 300 usable pixels may shrink to 100, while one that had only 80 must keep
        // its 80.
        const std::int32_t wide = shown ? std::min(beforeWidth, minimumShownSize) : minimumShownSize;
        const std::int32_t high = shown ? std::min(beforeHeight, minimumShownSize) : minimumShownSize;
        const bool lostHeight = shown && c.keepsHeight && after.height < entry.before.height;
        if (after.width - c.fixedWidth < wide || after.height - c.fixedHeight < high || lostHeight) {
            room = false;
        }
    }
    // Runs whatever the answer is, which is why the loop above notes a failure instead of
    // returning.
    for (const Saved& entry : saved) {
        entry.client->left = entry.left;
        entry.client->top = entry.top;
        entry.client->right = entry.right;
        entry.client->bottom = entry.bottom;
        entry.client->hide = entry.hide;
    }
    return room;
}

void DockState::returnRoom(WindowClient& client)
{
    const std::vector<WindowClient*> panels = sortedOfArea(client.area);
    const auto keeper = std::find_if(panels.begin(), panels.end(),
                                     [&client](const WindowClient* c) { return c != &client && c->keepsHeight; });
    if (keeper == panels.end() || std::find(panels.begin(), panels.end(), &client) == panels.end()) {
        return;
    }
    const bool alongY = stacksAlongY(client.area);
    const auto startOf = [alongY](WindowClient& c) -> float& { return alongY ? c.top : c.left; };
    const auto endOf = [alongY](WindowClient& c) -> float& { return alongY ? c.bottom : c.right; };
    const float freed = endOf(client) - startOf(client);
    float at = startOf(*panels.front());
    for (WindowClient* c : panels) {
        if (c == &client) {
            continue;
        }
        const float size = endOf(*c) - startOf(*c) + (c == *keeper ? freed : 0.0f);
        startOf(*c) = at;
        endOf(*c) = at + size;
        at += size;
    }
}

// Up means towards the start of the stacking axis, so to the left in areas that run left to right.
// The two panels trade whole rectangles, sizes included; a first or unlisted panel stays where it
// is.
void DockState::moveUp(WindowClient& client)
{
    const std::vector<WindowClient*> sorted = sortedOfArea(client.area);
    const auto it = std::find(sorted.begin(), sorted.end(), &client);
    if (it != sorted.end() && it != sorted.begin()) {
        swapRect(client, **(it - 1));
        areaLayout();
    }
}

void DockState::moveDown(WindowClient& client)
{
    const std::vector<WindowClient*> sorted = sortedOfArea(client.area);
    const auto it = std::find(sorted.begin(), sorted.end(), &client);
    if (it != sorted.end() && it + 1 != sorted.end()) {
        swapRect(client, **(it + 1));
        areaLayout();
    }
}

void DockState::moveToFront(WindowClient& client)
{
    moveToEdge(client, true);
}

void DockState::moveToEnd(WindowClient& client)
{
    moveToEdge(client, false);
}

// Panels between the client and its goal shift by its size to fill the place it leaves. To the
// front, with A at 0 to 0.3, B at 0.3 to 0.6 and the client at 0.6 to 1, A goes to 0.4 to 0.7, B
// to 0.7 to 1 and the client to 0 to 0.4.
void DockState::moveToEdge(WindowClient& client, bool front)
{
    const std::vector<WindowClient*> panels = visibleOfArea(client.area);
    if (std::find(panels.begin(), panels.end(), &client) == panels.end()) {
        return;
    }
    Box bounds;
    for (const WindowClient* c : panels) {
        bounds.add(*c);
    }
    const float width = client.right - client.left;
    const float height = client.bottom - client.top;
    // The panels on the side the client leaves move over by its size.
    const float dx = front ? width : -width;
    const float dy = front ? height : -height;
    for (WindowClient* c : panels) {
        if (c == &client) {
            continue;
        }
        // Both axes are tested without asking how the area stacks. Across the stacking axis
        // areaLayout has given the panels equal edges, so the strict comparison leaves those
        // alone.
        if (front ? c->left < client.left : c->right > client.right) {
            c->left += dx;
            c->right += dx;
        }
        if (front ? c->top < client.top : c->bottom > client.bottom) {
            c->top += dy;
            c->bottom += dy;
        }
    }
    client.left = front ? bounds.left : bounds.right - width;
    client.right = front ? bounds.left + width : bounds.right;
    client.top = front ? bounds.top : bounds.bottom - height;
    client.bottom = front ? bounds.top + height : bounds.bottom;
    areaLayout();
}

// Takes the two panels nearest the point and accepts them if both lie within s pixels and share an
// edge. A miss leaves the drag list empty; a hit leaves two entries with the left or upper panel
// first, an order that drag and exchange depend on.
bool DockState::hitSeparator(std::int32_t px, std::int32_t py, std::int32_t s)
{
    dragList.clear();
    std::vector<std::pair<std::int32_t, WindowClient*>> distances;
    for (WindowClient* c : docked) {
        std::int32_t d = kHiddenPosition;
        if (!c->isHidden()) {
            const WindowRect& r = c->rectangle;
            const std::int32_t top = r.y - c->getTabHeight();
            // The largest overshoot past a side, with the tab strip counted as part of the panel:
            // negative inside, and 4 for a point level with the panel but four pixels beyond its
            // right side.
            d = std::max(std::max(r.x - px, px - (r.x + r.width)), std::max(top - py, py - (r.y + r.height)));
        }
        distances.emplace_back(d, c);
    }
    if (distances.size() < 2) {
        return false;
    }
    std::stable_sort(distances.begin(), distances.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    if (distances[0].first > s || distances[1].first > s) {
        return false;
    }
    WindowClient* a = distances[0].second;
    WindowClient* b = distances[1].second;
    // The first panel moves its right or bottom edge, the second its left or top one, and each
    // keeps the opposite edge fixed. position records where the separator was at the press.
    const auto pair = [this](WindowClient* first, WindowClient* second, std::uint8_t along, float at) {
        axis = along;
        position = at;
        const std::int32_t moving = along == 0 ? EdgeRight : EdgeBottom;
        const std::int32_t fixed = along == 0 ? EdgeLeft : EdgeTop;
        dragList.push_back({first, moving, fixed});
        dragList.push_back({second, fixed, moving});
        return true;
    };
    if (near(a->right, b->left)) {
        return pair(a, b, 0, a->right);
    }
    if (near(b->right, a->left)) {
        return pair(b, a, 0, b->right);
    }
    if (near(a->bottom, b->top)) {
        return pair(a, b, 1, a->bottom);
    }
    if (near(b->bottom, a->top)) {
        return pair(b, a, 1, b->bottom);
    }
    return false;
}

// Finds the panel that continues one side of the separator line: one edge must lie on position and
// another must touch the end already reached. Going up a vertical separator, that means a bottom
// edge at the top of the last panel.
WindowClient* DockState::beyond(const WindowClient& last, bool leftSide, bool upperEnd, float end) const
{
    // Along the separator: the start and end edges of a panel; across it: the edge on the separator.
    const std::int32_t onSeparator = axis == 0 ? (leftSide ? EdgeRight : EdgeLeft) : (leftSide ? EdgeBottom : EdgeTop);
    const std::int32_t facing = axis == 0 ? (upperEnd ? EdgeBottom : EdgeTop) : (upperEnd ? EdgeRight : EdgeLeft);
    for (WindowClient* c : docked) {
        if (c == &last || c->isHidden()) {
            continue;
        }
        if (near(edgeOf(*c, onSeparator), position) && near(edgeOf(*c, facing), end)) {
            return c;
        }
    }
    return nullptr;
}

// Follows the line from the hit pair towards both ends, extending the side that lags until the two
// are level. If the left panel's top is at 0.5 and the right one's at 0, a left panel with its
// bottom at 0.5 is looked for. It needs the two entries hitSeparator leaves, and a dead end clears
// the list.
bool DockState::trace()
{
    if (dragList.size() != 2) {
        return false;
    }
    // Along the separator: top/bottom for a vertical one, left/right for a horizontal one.
    const std::int32_t startEdge = axis == 0 ? EdgeTop : EdgeLeft;
    const std::int32_t endEdge = axis == 0 ? EdgeBottom : EdgeRight;
    // Copies, because push_back below may move the list's storage.
    const DragEntry first = dragList[0];
    const DragEntry second = dragList[1];
    for (const bool upper : {true, false}) {
        WindowClient* lastLeft = first.client;
        WindowClient* lastRight = second.client;
        const std::int32_t along = upper ? startEdge : endEdge;
        for (;;) {
            const float endLeft = edgeOf(*lastLeft, along);
            const float endRight = edgeOf(*lastRight, along);
            bool extendLeft;
            if (endLeft == endRight) {
                WindowClient* nextLeft = beyond(*lastLeft, true, upper, endLeft);
                WindowClient* nextRight = beyond(*lastRight, false, upper, endRight);
                // Level ends finish this direction when either side has no further panel or both
                // would pass into another area. Otherwise the line runs on.
                if (nextLeft == nullptr || nextRight == nullptr ||
                    (nextLeft->area != lastLeft->area && nextRight->area != lastRight->area)) {
                    break;
                }
                extendLeft = !upper;
            } else {
                // The side that has reached less far from where the trace started.
                extendLeft = upper ? endLeft > endRight : endLeft < endRight;
            }
            WindowClient*& last = extendLeft ? lastLeft : lastRight;
            WindowClient* next = beyond(*last, extendLeft, upper, edgeOf(*last, along));
            if (next == nullptr) {
                dragList.clear();
                return false;
            }
            for (const DragEntry& entry : dragList) {
                if (entry.client == next) {
                    // A panel met twice would loop for ever; such a line is no separator.
                    dragList.clear();
                    return false;
                }
            }
            dragList.push_back(extendLeft ? DragEntry{next, first.moving, first.fixed}
                                          : DragEntry{next, second.moving, second.fixed});
            last = next;
        }
    }
    return true;
}

// d counts from the press, and position does not change. Two panels of one area can also trade
// places: with the first at 0.2 to 0.5 and minimum 0.05, a pointer at 0.3 moves the separator, one
// at 0.23 is in the exchange zone and one at 0.15 exchanges them.
DockState::DragResult DockState::drag(float d, float minimum)
{
    if (dragList.empty()) {
        return DragResult::Unchanged;
    }
    float e = position + d;
    if (dragList.size() == 2 && dragList[0].client->area == dragList[1].client->area) {
        if (d < 0) {
            const float far = edgeOf(*dragList[0].client, dragList[0].fixed);
            if (e <= far) {
                return exchange(true) ? DragResult::Exchanged : DragResult::ExchangeZone;
            }
            if (e < far + minimum) {
                return DragResult::ExchangeZone;
            }
        } else if (d > 0) {
            const float far = edgeOf(*dragList[1].client, dragList[1].fixed);
            if (e >= far) {
                // The last panel of its area has nothing to change places with.
                return exchange(false) ? DragResult::Exchanged : DragResult::ExchangeZone;
            }
            if (e > far - minimum) {
                return DragResult::ExchangeZone;
            }
        }
    }
    // Only panels being squeezed set a limit, and the tightest one wins.
    for (const DragEntry& entry : dragList) {
        const float fixed = edgeOf(*entry.client, entry.fixed);
        if (d < 0 && fixed < position) {
            e = std::max(e, fixed + minimum);
        }
        if (d > 0 && fixed > position) {
            e = std::min(e, fixed - minimum);
        }
    }
    float moved = e - position;
    // A panel already under the minimum would push e to the wrong side of the press: fixed 0.48,
    // position 0.5 and minimum 0.05 give 0.53. Cutting at zero stops the separator from running
    // against the drag.
    moved = d < 0 ? std::min(moved, 0.0f) : std::max(moved, 0.0f);
    // Measured from the press each time, so a pointer back at its start puts the edges back.
    for (const DragEntry& entry : dragList) {
        edgeOf(*entry.client, entry.moving) = position + moved;
    }
    return moved == 0.0f ? DragResult::Unchanged : DragResult::Moved;
}

// Backwards, the pair trades places; forwards, the second panel trades with the one after it, and
// without such a panel nothing is touched.
bool DockState::exchange(bool backwards)
{
    WindowClient& first = *dragList[0].client;
    WindowClient& second = *dragList[1].client;
    const std::vector<WindowClient*> sorted = sortedOfArea(second.area);
    const auto it = std::find(sorted.begin(), sorted.end(), &second);
    if (!backwards && (it == sorted.end() || it + 1 == sorted.end())) {
        return false;
    }
    // Undoes the drag so far, so that the rectangles are swapped as they were at the press.
    edgeOf(first, dragList[0].moving) = position;
    edgeOf(second, dragList[1].moving) = position;
    if (backwards) {
        swapRect(first, second);
    } else {
        swapRect(second, **(it + 1));
    }
    // The separator stays a handle of the second panel: its new leading edge.
    dragList = {DragEntry{&second, dragList[1].moving, dragList[1].fixed}};
    return true;
}

// Works only on the single handle that exchange leaves. The middle along the separator comes from
// the handle's pixel rectangle, so that has to be updated after the exchange first.
bool DockState::reacquirePoint(std::int32_t& px, std::int32_t& py, std::int32_t width, std::int32_t height,
                               std::int32_t) const
{
    if (dragList.size() != 1) {
        return false;
    }
    const WindowClient& handle = *dragList[0].client;
    const WindowRect& r = handle.rectangle;
    if (axis == 0) {
        // This is the last separator pixel before the handle, since dockedPixelRect starts the
        // panel one further on; y has no such offset, hence the minus one below.
        px = static_cast<std::int32_t>(static_cast<float>(width) * handle.left);
        py = r.y + r.height / 2;
    } else {
        px = r.x + r.width / 2;
        py = static_cast<std::int32_t>(static_cast<float>(height) * handle.top) - 1;
    }
    return true;
}

}  // namespace Window
