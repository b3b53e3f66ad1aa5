#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace Effect {
class EffectBase;
class EffectItemNumber;
class ScriptMovement;
struct ScriptResource;
}  // namespace Effect
namespace Media {
class ImageBuffer;
class ResourceBuffer;
class VertexList;
}  // namespace Media
namespace Render {
class RenderVideoTargetObject;
struct RenderVideoTargetObjectView;
struct SectionTime;
}  // namespace Render

namespace Plugin {

// How the pixel functions read and write (obj.pixeloption).
struct PixelSetting {
    std::int32_t type = 0;
    // 0 the object image.
    std::int32_t readSource = 0;
    std::int32_t writeTarget = 0;
    std::int32_t blend = -1;
};

// One run of one script: what the run works on, for the functions published
// to scripts. Lives from just before the run until just after it.
class ScriptPluginInstance {
public:
    virtual ~ScriptPluginInstance();
    ScriptPluginInstance(const ScriptPluginInstance&) = delete;
    ScriptPluginInstance& operator=(const ScriptPluginInstance&) = delete;

    // Runs the UTF-8 text as an effect script; raises on failure.
    virtual void executeEffect(const std::string& text);
    // Runs a movement script; its first result, 0 when it gives none.
    virtual double executeMovement(const std::string& text);
    // Publish and read back the object's placement as obj fields.
    virtual void loadObjectVariables();
    virtual void storeObjectVariables();
    // Publishes the effect's script items (obj fields and the variable prelude).
    virtual void setScriptVariables();
    // On the table on top of the stack.
    virtual double getFieldNumber(const char* name);
    virtual void setFieldNumber(const char* name, double value);
    virtual void setFieldBoolean(const char* name, bool value);
    // Several fields at once, in their order: one call into the engine instead of one a field.
    virtual void setFieldNumbers(const char* const* names, const double* values, std::size_t count);
    virtual void getFieldNumbers(const char* const* names, double* values, std::size_t count);

    // Raise "not effect script." in a movement run.
    Render::RenderVideoTargetObject& getRenderVideoTarget();
    Effect::EffectBase& getEffect();
    // The number item of a track ("0" → "track0") or a local name ("@local name"); null when none.
    Effect::EffectItemNumber* findNumberItem(const std::string& name);
    // A relative path joins the script folder.
    std::filesystem::path resolvePath(const std::string& path) const;
    // Draws the source into the target with the view through the effect that draws
    // this object: a filter object's or scene change's own part, else the output
    // effect of the first object of the chain.
    void outputToResource(const Render::RenderVideoTargetObjectView& view, Media::ResourceBuffer& target,
                          Media::ResourceBuffer& source, Media::VertexList* list);

    // The script's name, under which its log lines are written, and its folder.
    const std::wstring& getScriptName() const;
    const std::wstring& getScriptFolder() const;
    // Written for the older script files: placement scale as zoom and aspect.
    bool isOlderFormat() const;

    Render::RenderVideoTargetObject* renderContext = nullptr;
    std::unique_ptr<Media::ResourceBuffer> image;
    std::shared_ptr<Media::ResourceBuffer> drawTarget;
    std::shared_ptr<Media::ImageBuffer> readBackCopy;
    const void* readBackSource = nullptr;
    std::wstring messageText;
    bool drawn = false;
    PixelSetting pixelSetting;
    const Effect::ScriptResource* scriptResource = nullptr;
    Render::RenderVideoTargetObject* renderTarget = nullptr;
    Effect::EffectBase* effect = nullptr;
    const Effect::ScriptMovement* movement = nullptr;
    const Effect::EffectItemNumber* parameterItem = nullptr;
    const Render::SectionTime* sectionTime = nullptr;
    float sceneChangeProgress = 0.0f;

protected:
    ScriptPluginInstance() = default;
};

}  // namespace Plugin
