#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Effect {
class EffectBase;
}
namespace Media {
class ResourceBuffer;
}

namespace Render {

class RenderVideoTargetObject;

// A still object's filtered picture, kept in the VRAM cache from frame to frame: the filters at
// the head of its chain that compute from their input picture and their own items alone run
// again only when that picture or an item changes.
namespace KeptPicture {

// Everything the picture after the run of filters is computed from.
struct Key {
    // The stored texture the input's picture is a copy of.
    const void* source = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t format = 0;
    bool frameBuffer = false;
    // Each filter of the run with its class.
    std::vector<const void*> effects;
    // The items' values of every filter of the run, each with its kind and length.
    std::string values;

    bool operator==(const Key&) const = default;
};

struct Plan {
    Key key;
    // The run's last filter: the chain goes on after it.
    const Effect::EffectBase* last = nullptr;
    // Whose kept picture it is in the VRAM cache.
    std::uint64_t owner = 0;
};

// The run of filters at the head of the context's chain whose picture follows from the input's
// picture (a copy of source) and their unmoving items; none when there is no such run.
std::optional<Plan> plan(RenderVideoTargetObject& context, const std::shared_ptr<const void>& source,
                         const Media::ResourceBuffer& input);

// What the input's picture is an unchanged copy of, as the input tells it while this lives on the
// object thread: a stored texture that never changes while it lives.
class InputSourceScope {
public:
    InputSourceScope();
    ~InputSourceScope();
    InputSourceScope(const InputSourceScope&) = delete;
    InputSourceScope& operator=(const InputSourceScope&) = delete;

    std::shared_ptr<const void> take();
};

// Called by an input whose picture is a copy of source, unchanged.
void noteInputSource(std::shared_ptr<const void> source);

// While it lives on the object thread, the source each chain run there took is appended to
// sources (none for an input that named no source).
class SourceRecord {
public:
    SourceRecord();
    ~SourceRecord();
    SourceRecord(const SourceRecord&) = delete;
    SourceRecord& operator=(const SourceRecord&) = delete;

    std::vector<std::shared_ptr<const void>> sources;

private:
    SourceRecord* outer_;
};

// Appends every filter of the context's chain that would run, with its class and items, to
// key; false when one of them could make another picture of the same input with the same items
// (a filter of another kind, or an item that can change with time).
bool describeFilters(RenderVideoTargetObject& context, std::string& key);

// The chain's filters over the input's picture: the run's picture comes from the VRAM cache when
// it was kept under the same key, and is kept when it was made.
std::unique_ptr<Media::ResourceBuffer> filterChain(RenderVideoTargetObject& context,
                                                   std::unique_ptr<Media::ResourceBuffer> image,
                                                   const std::shared_ptr<const void>& source);

// Drops every kept picture: an edit may have made the projects' objects others.
void forget();

// Pictures taken from the VRAM cache instead of filtered, in this process.
std::uint64_t reuseCount();

}  // namespace KeptPicture

}  // namespace Render
