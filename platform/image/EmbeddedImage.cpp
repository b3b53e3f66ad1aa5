#include "platform/image/EmbeddedImage.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <mutex>

// The resource compiler's initialiser, outside any namespace as its name requires.
static void initEmbeddedIcons()
{
    Q_INIT_RESOURCE(embedded_icons);
}

namespace Platform::Image {

bool readEmbeddedImage(int id, std::vector<std::uint8_t>& bytes)
{
    static std::once_flag once;
    std::call_once(once, initEmbeddedIcons);
    QFile file(QStringLiteral(":/png/%1.png").arg(id));
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray data = file.readAll();
    bytes.assign(data.begin(), data.end());
    return !bytes.empty();
}

}  // namespace Platform::Image
