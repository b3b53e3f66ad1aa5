/*
 * Keeps a block of bytes and writes it as lower-case hexadecimal text, two digits a byte. The
 * constructor sets the size and fromString accepts only text that fits it, whereas assign takes
 * over the other item's size along with its bytes.
 */
#include "effect/item/EffectItemData.h"

#include "core/Exception.h"
#include "core/Log.h"
#include "effect/item/HexText.h"

#include <cstdio>
#include <cstring>

namespace Effect {

namespace {

// Checked before the base joins the owner's list, so that a refused item
// leaves no pointer to itself behind.
const std::wstring& checkedName(const std::wstring& name, std::size_t size)
{
    // A size of exactly 1024 still passes.
    if (size > EffectItemData::maximumSize) {
        throw System::makeException("Effect::EffectItemData::EffectItemData", "invalid data size");
    }
    return name;
}

}  // namespace

EffectItemData::EffectItemData(std::vector<EffectItem*>& owner, const std::wstring& name, std::size_t size,
                               const std::uint8_t* initial)
    : EffectItem(owner, EffectItemType::Data, checkedName(name, size)), bytes(size, 0)
{
    // initial must point to at least size bytes.
    if (initial != nullptr && size > 0) {
        std::memcpy(bytes.data(), initial, size);
    }
}

EffectItemData::EffectItemData(const EffectItemData& source) : EffectItem(source, source.typeCode), bytes(source.bytes)
{
}

void EffectItemData::assign(const EffectItem& other)
{
    bytes = to<EffectItemData>(other).bytes;
}

bool EffectItemData::equals(const EffectItem& other) const
{
    return bytes == to<EffectItemData>(other).bytes;
}

std::unique_ptr<EffectItem> EffectItemData::clone() const
{
    return std::unique_ptr<EffectItem>(new EffectItemData(*this));
}

std::string EffectItemData::toString() const
{
    std::string text;
    text.reserve(bytes.size() * 2);
    // Two digits and the terminator; bytes 10 and 255 give "0aff".
    char pair[3];
    for (const std::uint8_t byte : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", byte);
        text += pair;
    }
    return text;
}

void EffectItemData::fromString(const std::string& text)
{
    // This test also keeps both digit indexes below inside the text.
    if (text.size() != bytes.size() * 2) {
        return;
    }
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int high = hexDigit(text[i * 2]);
        if (high < 0) {
            // Bytes before the bad pair already have their new values; the rest keep the old ones.
            System::Log::warn("Effect::EffectItemData::fromString", "invalid hex format");
            return;
        }
        const int low = hexDigit(text[i * 2 + 1]);
        // With a bad second digit the first one becomes the whole value: "a?" gives 10, not 160.
        bytes[i] = static_cast<std::uint8_t>(low < 0 ? high : high * 16 + low);
    }
}

}  // namespace Effect
