// The window's texts to the core's names and back, and status texts.
#include "QtText.h"

#include <QByteArray>
#include <QFile>

namespace dictconv::window {

std::string CoreName(const QString& text) {
#ifdef Q_OS_WIN
    const QByteArray bytes = text.toUtf8();
#else
    const QByteArray bytes = QFile::encodeName(text);
#endif
    // The size is passed along, so a zero character inside the text does not cut the name short.
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString FromCoreName(const std::string& name) {
    const QByteArray bytes(name.data(), static_cast<qsizetype>(name.size()));
#ifdef Q_OS_WIN
    return QString::fromUtf8(bytes);
#else
    return QFile::decodeName(bytes);
#endif
}

// For display only: bytes that are invalid in the local encoding become replacement characters, so
// the result may not turn back into the same bytes.
QString FromStatusText(const std::string& text) {
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace dictconv::window
