#pragma once

#include "bench_folder.h"
#include "provisioning.h"

#include <QTemporaryDir>

namespace tplus::bench {

// A program directory of its own for one benchmark, in the bench folder,
// with both databases made; TPLUS_HOME points at it.
class BenchProgramDir {
public:
    explicit BenchProgramDir(const QString& name)
        : m_dir(benchFolder() + QLatin1Char('/') + name + QStringLiteral("-XXXXXX")) {
        qputenv("TPLUS_HOME", m_dir.path().toLocal8Bit());
        db::provisionAll({});
    }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

} // namespace tplus::bench
