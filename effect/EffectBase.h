#pragma once

#include "core/IniFile.h"
#include "effect/EffectPresetTargetList.h"
#include "render/RenderVideoTargetObjectView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Anchor {
class AnchorItemParam;
}
namespace Component {
class EffectSetting;
}
namespace Edit {
class Object;
class Scene;
class UpdateSection;
}  // namespace Edit
namespace Media {
class AudioBuffer;
class RenderBuffer;
class ResourceBuffer;
class WaveformBuffer;
}  // namespace Media
namespace Render {
class RenderAudioTargetObject;
class RenderVideoTargetObject;
}  // namespace Render

namespace Effect {

class EffectDefine;
class EffectItem;
class EffectItemLayerRange;
class InputMovieEffect;
class OperationTable;
struct EffectEvent;

// Values of kind.
namespace EffectKind {
constexpr std::uint8_t Input = 1;
constexpr std::uint8_t Output = 2;
constexpr std::uint8_t Filter = 3;
constexpr std::uint8_t Control = 4;
}  // namespace EffectKind

// Values of media and filterMedia (None only in filterMedia).
namespace EffectMedia {
constexpr std::uint8_t Any = 0;
constexpr std::uint8_t Video = 1;
constexpr std::uint8_t Audio = 2;
constexpr std::uint8_t VideoAudio = 3;
constexpr std::uint8_t Camera = 4;
constexpr std::uint8_t None = 5;
}  // namespace EffectMedia

// Whether media code y fits under media code x; the order matters only when a code is 0.
bool fits(std::uint8_t x, std::uint8_t y);

// The interface of every effect. Operations a type does not provide either do
// nothing or raise "not implement." naming the operation; those its declared
// table lists without a body raise "not built." naming the class instead.
class EffectBase {
public:
    // name and category point to static text shared by every instance of the type.
    EffectBase(const wchar_t* name, std::uint8_t kind, std::uint8_t media, const wchar_t* category = L"");
    virtual ~EffectBase();
    EffectBase(const EffectBase&) = delete;
    EffectBase& operator=(const EffectBase&) = delete;

    virtual std::unique_ptr<Media::ResourceBuffer> inputVideo(Render::RenderVideoTargetObject& context);
    virtual void preInputVideo(Render::RenderVideoTargetObject& context);
    virtual void outputVideo(Render::RenderVideoTargetObject& context, Media::RenderBuffer& target,
                             std::unique_ptr<Media::ResourceBuffer>&& image);
    virtual void anchorPass(Render::RenderVideoTargetObject& context, std::int32_t first, std::int32_t second);
    virtual Render::RenderVideoTargetObjectView getOutputView(Render::RenderVideoTargetObject& context);
    virtual void setOutputView(const Render::RenderVideoTargetObjectView& view);
    virtual std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                               std::unique_ptr<Media::ResourceBuffer>&& image);
    virtual void controlVideo(Render::RenderVideoTargetObject& context);
    virtual std::unique_ptr<Media::AudioBuffer> inputAudio(Render::RenderAudioTargetObject& context);
    virtual void preInputAudio(Render::RenderAudioTargetObject& context);
    virtual void outputAudio(Render::RenderAudioTargetObject& context, Media::AudioBuffer& target,
                             std::unique_ptr<Media::AudioBuffer>&& source);
    virtual std::unique_ptr<Media::AudioBuffer> filterAudio(Render::RenderAudioTargetObject& context,
                                                            std::unique_ptr<Media::AudioBuffer>&& block);
    virtual void controlAudio(Render::RenderAudioTargetObject& context);
    virtual EffectDefine* getDefaultInputEffect();
    virtual std::wstring getDisplayName();
    virtual std::int32_t getAudioTrackInfo(std::int32_t query);
    virtual EffectItemLayerRange& getLayerRange();
    virtual std::uint32_t getSourceSize();
    virtual InputMovieEffect* getInputMovieEffect();
    virtual std::shared_ptr<Media::WaveformBuffer> getWaveform(Render::RenderVideoTargetObject& context);
    virtual double getWaveformPosition(Render::RenderVideoTargetObject& context);
    virtual bool usesReferenceScene(Edit::Scene& scene);
    virtual bool getReferenceSceneTime(Edit::Scene& scene, std::int32_t frame, double& time);
    virtual std::int32_t getReferenceSceneIndex() const;
    virtual bool anchorEvent(Anchor::AnchorItemParam& record, std::int32_t flags);
    virtual bool onEffectEvent(EffectEvent& event);
    virtual bool acceptsFileExtension(EffectEvent& event, const std::vector<std::wstring>& paths);
    virtual void onRegister(EffectDefine& define);
    virtual void updateItemVisibility();
    virtual void setupEffectSetting(Component::EffectSetting& block);
    // A new instance of the same type with default values and a new serialId.
    virtual std::shared_ptr<EffectBase> create() = 0;
    virtual void createResource();
    virtual void shareResource(EffectBase& prototype);

    // Sends event kind 1 for an item a row has just written, when the item asks for it.
    void notifyItemChange(Edit::UpdateSection* scope, Edit::Object* object, const std::shared_ptr<EffectBase>& self,
                          EffectItem& item);

    // The text form of one effect: the body of its ini section.
    void saveIniSectionParameter(System::IniFile::Save& writer) const;
    // Head lines, then only the items the preset target has checked; no ".hide" lines.
    void savePresetSectionParameter(System::IniFile::Save& writer,
                                    const EffectPresetTargetList::Target& target) const;
    // A rejected item value is logged and reading goes on.
    void loadIniSectionParameter(const System::IniFile::SectionRef& section);
    // An effect section of the older object export.
    void loadVnjSectionParameter(const System::IniFile::SectionRef& section);
    // The item that "OldScript.<name>" of the effect settings maps the older key (UTF-8) to, or null.
    EffectItem* findItemByOldName(const std::string& key) const;
    // Copies item values and hidden marks, not the effect flags; raises before
    // changing anything when the type or the item count differs.
    void setItemData(const EffectBase& other);

    // The table the most derived class declared, or null.
    const OperationTable* declaredOperations() const { return operations; }

    const std::uint64_t serialId;
    const wchar_t* const name;
    std::uint8_t kind;
    std::uint8_t media;
    std::uint8_t filterMedia;
    const wchar_t* category;
    std::vector<EffectItem*> items;
    bool hide = false;
    bool lock = false;
    bool disable = false;
    bool filterObject = false;
    bool sceneChange = false;
    bool extendedColor = false;
    bool changed = false;

protected:
    // Each constructor states its class's table; a derived class's replaces its base's.
    void declareOperations(const OperationTable& table) { operations = &table; }
    // Raises "not built." when the declared table lists the operation without a body.
    void require(const char* operation) const;

private:
    const OperationTable* operations = nullptr;
};

}  // namespace Effect
