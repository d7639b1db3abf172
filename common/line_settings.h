#pragma once

#include <QString>
#include <QStringList>

namespace tplus {

// A settings file read strictly by line position: values exactly as the line
// reads (no trimming), lines past the end of a short file read as empty.
class LineSettings {
public:
    // Throws IoError "File not found" when the file is missing or unreadable.
    static LineSettings load(const QString& path);

    // Line by its 1-based number; empty past the end of the file.
    QString line(int number) const;
    int lineCount() const { return static_cast<int>(m_lines.size()); }
    const QString& path() const { return m_path; }

private:
    QString m_path;
    QStringList m_lines;
};

} // namespace tplus
