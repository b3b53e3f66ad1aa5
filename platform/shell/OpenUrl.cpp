/*
 * Turns local paths into percent-encoded file URLs, and hands URLs to a replaceable process-wide
 * sink or, while none is set, to Qt's desktop services.
 */
#include "platform/shell/OpenUrl.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace Platform::Shell {

namespace {

OpenUrlSink& sink()
{
    static OpenUrlSink current;
    return current;
}

}  // namespace

std::string fileUrl(const std::filesystem::path& path)
{
    return QUrl::fromLocalFile(QString::fromStdString(path.string())).toString(QUrl::FullyEncoded).toStdString();
}

bool openUrl(const std::string& url)
{
    if (sink()) {
        return sink()(url);
    }
    // StrictMode makes malformed text an invalid QUrl instead of letting Qt repair it.
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
}

void setOpenUrlSink(OpenUrlSink sink_)
{
    sink() = std::move(sink_);
}

}  // namespace Platform::Shell
