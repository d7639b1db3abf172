#pragma once

#include "database_session.h"
#include "engine.h"
#include "main_controller.h"
#include "program_dir_fixture.h"
#include "scripted_dialogs.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace tplus::desktop::test {

// One stored logger of a fixture database.
struct LoggerRow {
    qint64 serial;
    QString reference;
    int repeater = 0; // nserierep: 0 for patrol loggers
    std::optional<int> estado = std::nullopt;
    std::optional<QDate> fecha = std::nullopt;
    int nivel = 1;
    int dispersion = 1;
    QString coordy = QStringLiteral("0"); // latitude
    QString coordx = QStringLiteral("0"); // longitude
};

// One stored reading.
struct ReadingRow {
    QString reference;
    QDate fecha;
    std::optional<int> estado = std::nullopt;
    int nivel = 10;
    int dispersion = 5;
};

void addLogger(db::Connection& c, const LoggerRow& row);
void addReading(db::Connection& c, const ReadingRow& row);
int countRows(db::Connection& c, const QString& table);

// A temporary program directory with both databases, belquist starts and
// pauses recorded instead of made, scripted dialogs and a controller.
class DesktopFixture : public ::testing::Test {
protected:
    void SetUp() override;
    // The engine of both databases; OnBothEngines makes it the parameter.
    virtual tplus::test::Engine engine() const { return tplus::test::Engine::Sqlite; }
    void TearDown() override;

    // The controller for these parameters (made anew on each call).
    MainController& makeController(const QStringList& arguments = {});
    // The same after its start-up steps, as the program's main runs them
    // before it makes the window.
    MainController& startedController(const QStringList& arguments = {});
    db::Connection& fixedDb() { return m_session->fixed(); }
    db::Connection& liftAndShiftDb() { return m_session->connection(QStringLiteral("t+it")); }
    // What emptying a database tells before it: nothing when a copy of its
    // file is kept, the server's backup otherwise.
    QStringList noCopyNotices(db::Connection& database);

    std::unique_ptr<tplus::test::ProgramDir> m_dir;
    ScriptedDialogs m_dialogs;
    std::unique_ptr<DatabaseSession> m_session;
    std::unique_ptr<MainController> m_controller;
    QStringList m_starts; // "name arguments" of every program start
    QList<int> m_pauses;  // every pause, in ms
};

using tplus::test::OnBothEngines;

} // namespace tplus::desktop::test
