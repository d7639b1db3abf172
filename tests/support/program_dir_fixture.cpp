#include "program_dir_fixture.h"

#include "ansi_text_file.h"
#include "postgres_server.h"
#include "provisioning.h"
#include "shared_postgres.h"

#include <QFile>

#include <stdexcept>

namespace tplus::test {

namespace {

void provisionBoth() {
    for (const auto& r : db::provisionAll({}))
        if (r.outcome != db::ProvisionOutcome::Created)
            throw std::runtime_error(r.target.toStdString() + ": " + r.message.toStdString());
}

} // namespace

ProgramDir::ProgramDir(bool withDatabases) {
    enter();
    if (withDatabases)
        provisionBoth();
}

ProgramDir::ProgramDir(Engine engine) {
    enter();
    if (engine == Engine::Postgresql) {
        QStringList lines;
        for (const char* alias : {db::kFixedAlias, db::kLiftAndShiftAlias}) {
            m_postgres.push_back(std::make_unique<FreshPostgresDatabase>());
            lines << QLatin1String(alias) + QLatin1Char('=') + m_postgres.back()->url();
        }
        writeLines(QStringLiteral("databases.ini"), lines);
    }
    provisionBoth();
}

ProgramDir::ProgramDir(const PostgresServer& server) {
    enter();
    if (!server.error().isEmpty())
        throw std::runtime_error(server.error().toStdString());
    writeLines(QStringLiteral("databases.ini"), {server.aliasLine(QLatin1String(db::kFixedAlias))});
    const db::ProvisionResult made = db::provision(QLatin1String(db::kFixedAlias));
    if (made.outcome != db::ProvisionOutcome::Created)
        throw std::runtime_error(made.message.toStdString());
}

void ProgramDir::enter() {
    if (!m_dir.isValid())
        throw std::runtime_error("cannot make a temporary program directory");
    m_hadHome = qEnvironmentVariableIsSet("TPLUS_HOME");
    m_previousHome = qgetenv("TPLUS_HOME");
    qputenv("TPLUS_HOME", m_dir.path().toLocal8Bit());
}

ProgramDir::~ProgramDir() {
    if (m_hadHome)
        qputenv("TPLUS_HOME", m_previousHome);
    else
        qunsetenv("TPLUS_HOME");
}

void ProgramDir::writeLines(const QString& name, const QStringList& lines) const {
    writeAnsiLines(file(name), lines);
    // Kept as a site keeps them: the programs refuse a password others can read.
    if (name == QLatin1String("modem.ini") || name == QLatin1String("databases.ini"))
        QFile::setPermissions(file(name), QFile::permissions(file(name)) & ~QFileDevice::ReadOther);
}

std::unique_ptr<db::Connection> ProgramDir::open(const QString& alias) const {
    return db::Connection::open(alias);
}

} // namespace tplus::test
