#include "error.h"

namespace tplus {

Error::Error(const QString& text)
    : std::runtime_error(withControlCharactersEscaped(text).toStdString()), m_text(text) {}

QString errorText(const std::exception& error) {
    if (const auto* own = dynamic_cast<const Error*>(&error))
        return own->text();
    return QString::fromLocal8Bit(error.what());
}

QString withControlCharactersEscaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t') || u == 0x7F)
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

} // namespace tplus
