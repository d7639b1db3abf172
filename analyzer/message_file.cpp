#include "message_file.h"

#include "ansi_text_file.h"
#include "io_error.h"

#include <QDir>
#include <QFile>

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

QByteArray readMessageBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw IoError(QStringLiteral("Cannot read the message file \"%1\": %2")
                          .arg(QDir::toNativeSeparators(path), file.errorString()));
    return file.readAll();
}

MessageFile messageFileFrom(const QByteArray& content) {
    QStringList lines = ansiLines(content);
    MessageFile file;
    if (!lines.isEmpty())
        file.phoneNumber = phoneNumberFromHeader(lines.takeFirst());
    file.text = lines.join(QString());
    return file;
}

MessageFile readMessageFile(const QString& path) {
    return messageFileFrom(readMessageBytes(path));
}

QByteArray messageIdentity(const QByteArray& content) {
    const qsizetype lineEnd = content.indexOf('\n');
    QByteArray header = content.left(lineEnd < 0 ? content.size() : lineEnd);
    header.replace("\"REC READ\"", "\"REC UNREAD\"");
    return lineEnd < 0 ? header : header + content.mid(lineEnd);
}

} // namespace tplus::analyzer
