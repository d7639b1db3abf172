#pragma once

#include <QLoggingCategory>
#include <QStringList>

namespace tplus {

// The problems of a settings file that a program reads again and again (at
// every check cycle, at every activation of its window), each told once
// through the problem sink: a reading tells only those the reading before it
// did not have, so a start tells them all and a mended file goes quiet.
class SettingsProblemLog {
public:
    void tell(const QLoggingCategory& area, const QStringList& problems);

private:
    QStringList m_previous;
};

} // namespace tplus
