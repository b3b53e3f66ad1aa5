#include "platform/text/NaturalOrder.h"

#include <QCollator>
#include <QLocale>
#include <QString>

namespace Platform::Text {

namespace {

QLocale collationLocale()
{
    const QLocale system = QLocale::system();
    // Qt drops the numeric mode for the "C" locale.
    if (system.language() == QLocale::C) {
        return QLocale(QLocale::English);
    }
    return system;
}

// QCollator is not safe to share between threads; each thread keeps its own.
QCollator& threadCollator()
{
    thread_local QCollator collator = [] {
        QCollator c(collationLocale());
        c.setNumericMode(true);
        // Secondary strength: case, and with it kana type and width, are ignored.
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setIgnorePunctuation(true);
        return c;
    }();
    return collator;
}

}  // namespace

int compareNatural(const std::wstring& a, const std::wstring& b)
{
    const int result = threadCollator().compare(QString::fromStdWString(a), QString::fromStdWString(b));
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

}  // namespace Platform::Text
