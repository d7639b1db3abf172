#include "report_project.h"

#include "report_error.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <optional>
#include <utility>

namespace tplus::desktop {

namespace {

const std::pair<const char*, ReportField> kFields[] = {
    {"reference", ReportField::Reference}, {"serial", ReportField::Serial},
    {"date", ReportField::Date},           {"level", ReportField::Level},
    {"spread", ReportField::Spread},       {"status", ReportField::Status},
    {"missed", ReportField::Missed},
};

std::optional<ReportField> fieldNamed(const QString& name) {
    for (const auto& [text, field] : kFields)
        if (name == QLatin1String(text))
            return field;
    return std::nullopt;
}

class ProjectReader {
public:
    explicit ProjectReader(const QString& path) : m_path(path) {}

    ReportProject read(const QString& text) {
        m_project.path = m_path;
        const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
        for (int i = 0; i < lines.size(); ++i) {
            m_line = i + 1;
            readLine(lines.at(i).trimmed());
        }
        m_line = 0;
        for (const char* key : {"title", "database", "data"})
            if (!m_seen.contains(QLatin1String(key)))
                fail(QStringLiteral("no \"%1:\" line").arg(QLatin1String(key)));
        if (m_project.columns.empty())
            fail(QStringLiteral("no \"column:\" line"));
        int width = -1; // one space between columns
        for (const ReportColumn& column : m_project.columns)
            width += column.width + 1;
        if (width > kReportTextColumns)
            fail(QStringLiteral("the columns are %1 characters wide, more than the %2 of a page")
                     .arg(width)
                     .arg(kReportTextColumns));
        return m_project;
    }

private:
    [[noreturn]] void fail(const QString& problem) const {
        const QString where =
            m_line > 0 ? QStringLiteral("%1 line %2").arg(m_path).arg(m_line) : m_path;
        throw ReportError(QStringLiteral("Report project %1: %2").arg(where, problem));
    }

    void readLine(const QString& line) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            return;
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            fail(QStringLiteral("\"%1\" is not a \"key: value\" line").arg(line));
        const QString key = line.left(colon).trimmed();
        const QString value = line.mid(colon + 1).trimmed();
        const bool repeatable = key == QLatin1String("line") || key == QLatin1String("column");
        if (!repeatable && m_seen.contains(key))
            fail(QStringLiteral("a second \"%1:\" line").arg(key));
        m_seen.append(key);

        if (key == QLatin1String("title"))
            m_project.title = value;
        else if (key == QLatin1String("database"))
            m_project.database = database(value);
        else if (key == QLatin1String("data"))
            m_project.data = data(value);
        else if (key == QLatin1String("picture"))
            m_project.picture = value;
        else if (key == QLatin1String("header"))
            m_project.header = withKnownTokens(value);
        else if (key == QLatin1String("line"))
            m_project.lines.append(withKnownTokens(value));
        else if (key == QLatin1String("footer"))
            m_project.footer = withKnownTokens(value);
        else if (key == QLatin1String("column"))
            m_project.columns.push_back(column(value));
        else
            fail(QStringLiteral("unknown key \"%1\"").arg(key));
    }

    QString database(const QString& value) const {
        // Only the two databases of the suite; a report never opens a file of its own.
        if (value != QLatin1String("t+") && value != QLatin1String("t+it"))
            fail(QStringLiteral("database \"%1\" is neither t+ nor t+it").arg(value));
        return value;
    }

    QString data(const QString& value) const {
        if (value != QLatin1String("loggers"))
            fail(QStringLiteral("unknown data \"%1\" (known: loggers)").arg(value));
        return value;
    }

    QString withKnownTokens(const QString& value) const {
        static const QRegularExpression token(QStringLiteral("%(%|[a-z]*)"));
        for (auto it = token.globalMatch(value); it.hasNext();) {
            const QString name = it.next().captured(1);
            if (name != QLatin1String("%") && !reportTokens().contains(name))
                fail(QStringLiteral("unknown field \"%%1\"").arg(name));
        }
        return value;
    }

    ReportColumn column(const QString& value) const {
        const QStringList parts = value.split(QLatin1Char('|'));
        if (parts.size() != 3)
            fail(QStringLiteral("column \"%1\" is not \"field | caption | width\"").arg(value));
        const QString name = parts.at(0).trimmed();
        const std::optional<ReportField> field = fieldNamed(name);
        if (!field)
            fail(QStringLiteral("unknown column field \"%1\"").arg(name));
        bool number = false;
        const int width = parts.at(2).trimmed().toInt(&number);
        if (!number || width < 1 || width > kReportTextColumns)
            fail(QStringLiteral("column width \"%1\" is not a number from 1 to %2")
                     .arg(parts.at(2).trimmed())
                     .arg(kReportTextColumns));
        return {*field, parts.at(1).trimmed(), width};
    }

    QString m_path;
    int m_line = 0;
    QStringList m_seen;
    ReportProject m_project;
};

} // namespace

const QStringList& reportTokens() {
    static const QStringList tokens{QStringLiteral("title"),   QStringLiteral("database"),
                                    QStringLiteral("printed"), QStringLiteral("latestpatrol"),
                                    QStringLiteral("loggers"), QStringLiteral("read"),
                                    QStringLiteral("missed"),  QStringLiteral("leak"),
                                    QStringLiteral("p"),       QStringLiteral("m")};
    return tokens;
}

ReportProject parseReportProject(const QString& text, const QString& path) {
    return ProjectReader(path).read(text);
}

ReportProject readReportProject(const QString& path) {
    QFile file(path);
    if (!QFileInfo::exists(path))
        throw ReportError(QStringLiteral("Report project not found: %1").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(
            QStringLiteral("Report project %1 cannot be read: %2").arg(path, file.errorString()));
    return parseReportProject(QString::fromUtf8(file.readAll()), path);
}

} // namespace tplus::desktop
