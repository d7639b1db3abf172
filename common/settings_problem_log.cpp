#include "settings_problem_log.h"

#include "problem_sink.h"

namespace tplus {

void SettingsProblemLog::tell(const QLoggingCategory& area, const QStringList& problems) {
    for (const QString& problem : problems)
        if (!m_previous.contains(problem))
            reportProblem(area, problem);
    m_previous = problems;
}

} // namespace tplus
