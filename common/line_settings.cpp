#include "line_settings.h"

#include "ansi_text_file.h"

namespace tplus {

LineSettings LineSettings::load(const QString& path) {
    LineSettings settings;
    settings.m_path = path;
    settings.m_lines = readAnsiLines(path);
    return settings;
}

QString LineSettings::line(int number) const {
    if (number < 1 || number > m_lines.size())
        return QString();
    return m_lines.at(number - 1);
}

} // namespace tplus
