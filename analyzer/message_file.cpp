#include "message_file.h"

#include "ansi_text_file.h"
#include "io_error.h"

#include <QDir>

namespace tplus::analyzer {

QString phoneNumberFromHeader(const QString& headerLine) {
    static const QString marker = QStringLiteral("READ\",\"");
    const qsizetype found = headerLine.indexOf(marker);
    // Without the marker the number is read as if it stood at the line's start.
    const qsizetype start = (found < 0 ? 0 : found + 1) + 7;
    const qsizetype length = headerLine.size() - 1 - start;
    if (length <= 0)
        return QString();
    QString number = headerLine.mid(start, length);
    const qsizetype quote = number.indexOf(QLatin1Char('"'));
    if (quote >= 0)
        number.truncate(quote);
    return number;
}

MessageFile readMessageFile(const QString& path) {
    QStringList lines;
    try {
        lines = readAnsiLines(path);
    } catch (const IoError& error) {
        throw IoError(QStringLiteral("Cannot read the message file \"%1\": %2")
                          .arg(QDir::toNativeSeparators(path), error.text()));
    }
    MessageFile file;
    if (!lines.isEmpty())
        file.phoneNumber = phoneNumberFromHeader(lines.takeFirst());
    file.text = lines.join(QString());
    return file;
}

} // namespace tplus::analyzer
