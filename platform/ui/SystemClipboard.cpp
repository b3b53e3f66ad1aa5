/*
 * Moves text and pictures between the program and the desktop clipboard. Each call fetches the
 * board through clipboard() and answers false when it is null, so no pointer is kept between
 * calls. Pictures are copied row by row into a QImage, turned upside down on the way.
 */
#include "platform/ui/SystemClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QString>

#include <cstring>

namespace Platform::Ui {

namespace {

QClipboard* clipboard()
{
    // The cast also rejects a plain QCoreApplication, which has no clipboard.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr ? QGuiApplication::clipboard()
                                                                                   : nullptr;
}

}  // namespace

bool clipboardAvailable()
{
    return clipboard() != nullptr;
}

bool getClipboardText(std::wstring& text)
{
    QClipboard* board = clipboard();
    if (board == nullptr) {
        return false;
    }
    const QMimeData* data = board->mimeData();
    if (data == nullptr || !data->hasText()) {
        return false;
    }
    text = data->text().toStdWString();
    return true;
}

bool setClipboardText(const std::wstring& text)
{
    QClipboard* board = clipboard();
    if (board == nullptr) {
        return false;
    }
    board->setText(QString::fromStdWString(text));
    return true;
}

bool setClipboardImage(std::int32_t width, std::int32_t height, std::int32_t bitCount, const void* rows,
                       std::uint32_t rowBytes)
{
    QClipboard* board = clipboard();
    if (board == nullptr || width <= 0 || height <= 0 || (bitCount != 32 && bitCount != 24)) {
        return false;
    }
    // Little-endian ARGB32 lies in memory as B, G, R, A; BGR888 as B, G, R.
    QImage image(width, height, bitCount == 32 ? QImage::Format_ARGB32 : QImage::Format_BGR888);
    if (image.isNull()) {
        return false;
    }
    // Pixels only, without row padding: width 3 at 24 bits uses 9 bytes though rowBytes may be 12.
    const std::size_t used = std::size_t(width) * (bitCount / 8);
    const auto* bytes = static_cast<const std::uint8_t*>(rows);
    for (std::int32_t y = 0; y < height; ++y) {
        // Top line y 0 takes the last source row: with height 4, row 3. Widening to size_t first
        // keeps large offsets from overflowing 32 bits.
        std::memcpy(image.scanLine(y), bytes + std::size_t(height - 1 - y) * rowBytes, used);
    }
    board->setImage(image);
    return true;
}

}  // namespace Platform::Ui
