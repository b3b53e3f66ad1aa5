/*
 * Decides whether a layer differs from its defaults and writes or reads its settings as section
 * keys. save leaves out values equal to their default and load puts the same default back for a
 * missing key, so the defaults in isChanged, save and load must agree. load leaves the layer's
 * index alone.
 */
#include "project/Layer.h"

#include <charconv>

#include "project/NameValue.h"

namespace Edit {

Layer::Layer(std::int32_t index) : index(index)
{
}

bool Layer::isChanged() const
{
    return !name.empty() || lock || hide || x != 0 || y != 0 || volume != 100.0f || balance != 0.0f;
}

namespace {

// Six decimals whatever the user's locale.
std::string sixDecimals(float value)
{
    // Large enough for any finite float: the greatest has 39 digits before the point, plus sign,
    // point and six decimals.
    char text[64];
    const auto result = std::to_chars(text, text + sizeof(text), double(value), std::chars_format::fixed, 6);
    return std::string(text, result.ptr);
}

}  // namespace

void Layer::save(System::IniFile::Save& writer, std::int32_t sceneId, std::int32_t layerIndex) const
{
    writer.writeValue("layer", std::to_string(layerIndex));
    if (sceneId != 0) {
        writer.writeValue("scene", std::to_string(sceneId));
    }
    if (!name.empty()) {
        writer.writeValue("name", name);
    }
    if (lock) {
        writer.writeValue("lock", std::string("1"));
    }
    if (hide) {
        writer.writeValue("hide", std::string("1"));
    }
    if (x != 0) {
        writer.writeValue("x", std::to_string(x));
    }
    if (y != 0) {
        writer.writeValue("y", std::to_string(y));
    }
    if (volume != 100.0f) {
        writer.writeValue("volume", sixDecimals(volume));
    }
    if (balance != 0.0f) {
        writer.writeValue("balance", sixDecimals(balance));
    }
}

void Layer::load(const System::IniFile::SectionRef& section)
{
    name = readNameValue(section.findValue("name"), "Edit::Layer::load");
    // Any nonzero number sets the flag, not just the 1 that save writes.
    lock = section.findValue("lock").toInt(0) != 0;
    hide = section.findValue("hide").toInt(0) != 0;
    x = section.findValue("x").toInt(0);
    y = section.findValue("y").toInt(0);
    volume = section.findValue("volume").toFloat(100.0f);
    balance = section.findValue("balance").toFloat(0.0f);
}

}  // namespace Edit
