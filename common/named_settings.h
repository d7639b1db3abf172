#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tplus {

// One line of a "name = value" settings file (mail.ini, alerts.ini).
struct NamedSetting {
    int line = 0;       // 1-based
    QString text;       // the line, trimmed: what a problem shows
    bool named = false; // the line holds "="
    QString name;       // before "=", trimmed, in lower case
    QString value;      // after "=", trimmed
};

// A "name = value" settings file: one setting a line, "#" begins a comment,
// empty lines do not count. A missing file holds no setting, nor does one
// that cannot be read, which is then its one problem.
class NamedSettings {
public:
    // what names the file in a problem ("the mail settings file").
    static NamedSettings load(const QString& path, const QString& what);

    const QString& path() const { return m_path; }
    // "Cannot read WHAT PATH: the system's reason", or empty.
    const QString& unreadable() const { return m_unreadable; }
    const QList<NamedSetting>& settings() const { return m_settings; }

    // "PATH line N: what: "shown"", shown being the line unless the caller
    // hides something in it (a password).
    QString problem(const NamedSetting& setting, const QString& what,
                    const QString& shown = QString()) const;

    // The keys these files share:
    //   timeout = SECONDS   a whole number from 1 to the largest the file takes
    static std::optional<int> seconds(const QString& value, int largest);
    //   certificate = FILE  a file below the settings file's folder when
    //                       relative; empty when there is no such file
    QString certificate(const QString& value) const;
    static QString noSuchFile() { return QStringLiteral("no such file"); }
    // "yes" or "no" in any letter case.
    static std::optional<bool> yesOrNo(const QString& value);

private:
    QString m_path;
    QString m_unreadable;
    QList<NamedSetting> m_settings;
};

} // namespace tplus
