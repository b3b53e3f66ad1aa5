/*
 * Connects a file-based script effect's path items with the host's events. Kind 2 writes a path
 * into the first file item, kind 100 hands an item's path to the tooltip hook, and the setup step
 * passes the first file and folder items to the hover hook. Items are found by type code in the
 * effect's list, so a script whose header made none declines the drop.
 */
#include "effect/script/ScriptEffectDropFile.h"

#include "effect/EffectEvent.h"
#include "effect/EffectHooks.h"
#include "effect/item/EffectItemFile.h"
#include "effect/item/EffectItemFolder.h"

namespace Effect {

namespace {

// List order decides: with two file items, the second never receives a drop.
EffectItem* firstOfType(const std::vector<EffectItem*>& items, std::uint8_t typeCode)
{
    for (EffectItem* item : items) {
        if (item->typeCode == typeCode) {
            return item;
        }
    }
    return nullptr;
}

}  // namespace

bool ScriptEffectDropFile::onEffectEvent(EffectEvent& event)
{
    switch (event.kind) {
    case 2: {
        EffectItem* file = firstOfType(items, EffectItemType::File);
        if (file == nullptr || event.argument.pointer == nullptr) {
            return false;
        }
        file->setFilePath(*static_cast<const std::wstring*>(event.argument.pointer));
        return true;
    }
    case 100: {
        // The event kind decides the pointer's real type: a std::wstring for 2, an EffectItem
        // here.
        const auto* item = static_cast<const EffectItem*>(event.argument.pointer);
        if (item == nullptr) {
            return false;
        }
        std::wstring text;
        if (item->typeCode == EffectItemType::File) {
            const std::wstring* path = EffectItem::to<EffectItemFile>(*item).getFilePath();
            text = path != nullptr ? *path : std::wstring();
        } else if (item->typeCode == EffectItemType::Folder) {
            text = EffectItem::to<EffectItemFolder>(*item).path;
        } else {
            return false;
        }
        // Without the hook the event still counts as handled.
        if (const auto& show = effectHooks().showToolTip) {
            show(text);
        }
        return true;
    }
    default: return false;
    }
}

bool ScriptEffectDropFile::acceptsFileExtension(EffectEvent&, const std::vector<std::wstring>&)
{
    // Any file: the script decides what it reads.
    const EffectItem* file = firstOfType(items, EffectItemType::File);
    return file != nullptr && dynamic_cast<const EffectItemFile*>(file) != nullptr;
}

void ScriptEffectDropFile::setupEffectSetting(Component::EffectSetting& block)
{
    const auto& hover = effectHooks().enableRowHover;
    if (!hover) {
        return;
    }
    for (const std::uint8_t typeCode : {EffectItemType::File, EffectItemType::Folder}) {
        if (EffectItem* item = firstOfType(items, typeCode)) {
            hover(block, *item);
        }
    }
}

}  // namespace Effect
