// The SVG figure reader. Property: a document that loads is monochrome exactly when
// its plain-colour fills share one colour, and stays so once recoloured and resized.

#include <cstdint>
#include <exception>

#include "FuzzSupport.h"
#include "core/FileName.h"
#include "media/SvgDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        Fuzz::listenToLog();
        return true;
    }();
    (void)ready;
    const auto input = Fuzz::workFolder() / "input.svg";
    Fuzz::writeFile(input, data, size);
    try {
        Media::SvgDocument document(input.wstring());
        if (!document.monochrome) {
            return 0;
        }
        Media::SvgDocument::setColor(document.document->getRoot(), {0.2f, 0.4f, 0.6f, 1.0f});
        document.setSize(64.0f, 32.0f);
        Media::ColorF found;
        if (!Media::SvgDocument::checkMonochrome(document.document->getRoot(), found)) {
            Fuzz::fail("a recoloured monochrome document stays monochrome");
        }
        if (found.a > 0.0f && (found.r != 0.2f || found.g != 0.4f || found.b != 0.6f)) {
            Fuzz::fail("recolouring reaches every plain-colour fill");
        }
    } catch (const std::exception& e) {
        Fuzz::refused(e);
    }
    return 0;
}
