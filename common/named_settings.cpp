#include "named_settings.h"

#include "ansi_text_file.h"
#include "io_error.h"
#include "program_directory_check.h"

#include <QDir>
#include <QFileInfo>

namespace tplus {

NamedSettings NamedSettings::load(const QString& path, const QString& what) {
    NamedSettings file;
    file.m_path = path;
    if (!QFileInfo::exists(path))
        return file;
    QStringList lines;
    try {
        lines = readAnsiLines(path);
    } catch (const IoError& error) {
        file.m_unreadable = requiredFileProblem(path, what);
        if (file.m_unreadable.isEmpty())
            file.m_unreadable = error.text();
        return file;
    }
    for (int i = 0; i < lines.size(); ++i) {
        NamedSetting setting;
        setting.line = i + 1;
        setting.text = lines.at(i).trimmed();
        if (setting.text.isEmpty() || setting.text.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype equals = setting.text.indexOf(QLatin1Char('='));
        setting.named = equals >= 0;
        setting.name = setting.text.left(equals).trimmed().toLower();
        setting.value = setting.named ? setting.text.mid(equals + 1).trimmed() : QString();
        file.m_settings << setting;
    }
    return file;
}

QString NamedSettings::problem(const NamedSetting& setting, const QString& what,
                               const QString& shown) const {
    return QStringLiteral("%1 line %2: %3: \"%4\"")
        .arg(QDir::toNativeSeparators(m_path))
        .arg(setting.line)
        .arg(what, shown.isEmpty() ? setting.text : shown);
}

std::optional<int> NamedSettings::seconds(const QString& value, int largest) {
    bool ok = false;
    const int number = value.toInt(&ok);
    if (ok && number > 0 && number <= largest)
        return number;
    return std::nullopt;
}

QString NamedSettings::certificate(const QString& value) const {
    const QString file =
        QDir::isRelativePath(value) ? QFileInfo(m_path).dir().filePath(value) : value;
    return QFileInfo(file).isFile() ? file : QString();
}

std::optional<bool> NamedSettings::yesOrNo(const QString& value) {
    if (value.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
        return true;
    if (value.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

} // namespace tplus
