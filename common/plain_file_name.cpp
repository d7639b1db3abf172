#include "plain_file_name.h"

namespace tplus {

bool isPlainFileName(const QString& name) {
    if (name.trimmed().isEmpty() || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    return name != QLatin1String(".");
}

QString printableFileName(const QString& name) {
    QString shown = name;
    for (QChar& c : shown)
        if (c.category() == QChar::Other_Control)
            c = QChar(0xFFFD);
    return shown;
}

QString notPlainFileNameText(const QString& name) {
    return QStringLiteral("\"%1\" is not a plain file name: only a file of the folder itself "
                          "can be used (no \"/\", \"\\\", \"..\" or control characters)")
        .arg(printableFileName(name));
}

} // namespace tplus
