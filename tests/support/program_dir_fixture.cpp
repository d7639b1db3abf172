#include "program_dir_fixture.h"

#include "ansi_text_file.h"
#include "provisioning.h"

#include <stdexcept>

namespace tplus::test {

ProgramDir::ProgramDir(bool withDatabases) {
    if (!m_dir.isValid())
        throw std::runtime_error("cannot make a temporary program directory");
    m_hadHome = qEnvironmentVariableIsSet("TPLUS_HOME");
    m_previousHome = qgetenv("TPLUS_HOME");
    qputenv("TPLUS_HOME", m_dir.path().toLocal8Bit());
    if (withDatabases)
        for (const auto& r : db::provisionAll({}))
            if (r.outcome != db::ProvisionOutcome::Created)
                throw std::runtime_error(r.message.toStdString());
}

ProgramDir::~ProgramDir() {
    if (m_hadHome)
        qputenv("TPLUS_HOME", m_previousHome);
    else
        qunsetenv("TPLUS_HOME");
}

void ProgramDir::writeLines(const QString& name, const QStringList& lines) const {
    writeAnsiLines(file(name), lines);
}

std::unique_ptr<db::Connection> ProgramDir::open(const QString& alias) const {
    return db::Connection::open(alias);
}

} // namespace tplus::test
