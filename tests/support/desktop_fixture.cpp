#include "desktop_fixture.h"

#include "database_backups.h"
#include "date_forms.h"
#include "day_count.h"
#include "pause.h"
#include "program_start.h"

namespace tplus::desktop::test {

namespace {

QVariant optionalInt(const std::optional<int>& value) {
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<int>());
}

} // namespace

void addLogger(db::Connection& c, const LoggerRow& row) {
    const QVariant day =
        row.fecha ? QVariant(toDayNumber(*row.fecha)) : QVariant(QMetaType::fromType<int>());
    ASSERT_TRUE(c.exec("INSERT INTO Tarvolin (nserie, referencia_gis, coordx, coordy, nserierep, "
                       "estado, nivel, dispersion, fecha, reportday) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 127)",
                       {row.serial, row.reference, row.coordx, row.coordy, row.repeater,
                        optionalInt(row.estado), row.nivel, row.dispersion, day}))
        << c.lastError().toStdString();
}

void addReading(db::Connection& c, const ReadingRow& row) {
    ASSERT_TRUE(c.exec("INSERT INTO Recepcion_Tplus (DT, nserie, referencia_gis, estado, nivel, "
                       "dispersion, fecha) VALUES (?, 1, ?, ?, ?, ?, ?)",
                       {toDayNumber(row.fecha), row.reference, optionalInt(row.estado), row.nivel,
                        row.dispersion, toDayNumber(row.fecha)}))
        << c.lastError().toStdString();
}

int countRows(db::Connection& c, const QString& table) {
    return c.scalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt();
}

void DesktopFixture::SetUp() {
    m_dir = std::make_unique<tplus::test::ProgramDir>(engine());
    setProgramStarter([this](const ProgramStartRequest& request) {
        m_starts.append((request.name + QLatin1Char(' ') + request.arguments.join(' ')).trimmed());
        return true;
    });
    setPauseFunction([this](int ms) { m_pauses.append(ms); });
    m_session = std::make_unique<DatabaseSession>();
}

void DesktopFixture::TearDown() {
    m_controller.reset();
    m_session.reset();
    setProgramStarter({});
    setPauseFunction({});
    m_dir.reset();
}

QStringList DesktopFixture::noCopyNotices(db::Connection& database) {
    if (engine() == tplus::test::Engine::Sqlite)
        return {};
    return {serverBackupAdvice(database)};
}

MainController& DesktopFixture::makeController(const QStringList& arguments) {
    m_controller = std::make_unique<MainController>(*m_session, m_dialogs,
                                                    StartParameters::fromArguments(arguments));
    return *m_controller;
}

MainController& DesktopFixture::startedController(const QStringList& arguments) {
    MainController& controller = makeController(arguments);
    controller.startUp();
    return controller;
}

} // namespace tplus::desktop::test
