#include "core/Exception.h"

namespace System {

namespace {

constexpr std::size_t kMaxText = 1023;

std::string cut(std::string text)
{
    if (text.size() > kMaxText) {
        text.resize(kMaxText);
    }
    return text;
}

}  // namespace

std::runtime_error makeException(const char* place, const char* message, std::optional<std::string> note)
{
    std::string text = message;
    if (note) {
        text += "\n\n[Note]\n" + *note;
    }
    text += "\n\n[Place]\n";
    text += place;
    text += "()";
    return std::runtime_error(cut(std::move(text)));
}

}  // namespace System
