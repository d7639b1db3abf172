// The standard sqlite3 shell on a database the programs wrote, with the fold
// loaded from the shipped extension: it writes the fold-indexed tables,
// checks them and carries them through a dump, and folds as the programs do.
#include "database_shell.h"
#include "program_dir_fixture.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace tplus;

namespace {

const QString kExtension = QStringLiteral(TPLUS_BIN_DIR "/tplus_fold");

struct Shell {
    int exitCode = -1;
    QString output;
};

// sqlite3 FILE with the script on its standard input.
Shell sqlite3(const QString& file, const QString& script, bool withFold = true) {
    QProcess process;
    QStringList arguments{QStringLiteral("-batch"), QStringLiteral("-bail")};
    if (withFold)
        arguments << QStringLiteral("-cmd") << QStringLiteral(".load '%1'").arg(kExtension);
    arguments << file;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("sqlite3"), arguments);
    Shell shell;
    if (!process.waitForStarted(10000))
        return {-1, process.errorString()};
    process.write(script.toUtf8());
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        return {-1, QStringLiteral("sqlite3 did not finish")};
    shell.exitCode = process.exitCode();
    shell.output = QString::fromUtf8(process.readAll());
    return shell;
}

class FoldExtension : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
            GTEST_FAIL() << "sqlite3 is not installed (scripts/install-deps)";
        // A logger and a reading written by the programs' own code.
        auto t = dir.open();
        ASSERT_TRUE(t->exec("INSERT INTO Tarvolin (nserie, referencia_gis, fecha) VALUES (?, ?, ?)",
                            {7, QStringLiteral("Peña Alta"), 39511}));
        ASSERT_TRUE(t->exec("INSERT INTO Recepcion_Tplus (nserie, referencia_gis, estado, nivel, "
                            "dispersion, fecha) VALUES (?, ?, 0, 1, 1, ?)",
                            {7, QStringLiteral("PEÑA ALTA"), 39512}));
    }

    test::ProgramDir dir;
};

} // namespace

TEST_F(FoldExtension, ShellWritesChecksAndDumpsADatabaseOfThePrograms) {
    const QString file = dir.file("t+.mdb");
    // Without the fold the shell cannot touch the indexed tables.
    const Shell bare =
        sqlite3(file, "INSERT INTO Tarvolin (nserie, referencia_gis) VALUES (8, 'x');\n", false);
    EXPECT_NE(bare.exitCode, 0);
    EXPECT_TRUE(bare.output.contains("tplus_fold")) << bare.output.toStdString();

    const Shell written = sqlite3(
        file,
        "INSERT INTO Tarvolin (nserie, referencia_gis, fecha) VALUES (8, 'ÑANDÚ', 39511);\n"
        "PRAGMA integrity_check;\n"
        "SELECT nserie FROM Tarvolin WHERE tplus_fold(referencia_gis) = tplus_fold('ñandú');\n"
        "SELECT COUNT(*) FROM Recepcion_Tplus WHERE tplus_fold(referencia_gis) = "
        "tplus_fold('peña alta');\n");
    ASSERT_EQ(written.exitCode, 0) << written.output.toStdString();
    EXPECT_EQ(written.output, "ok\n8\n1\n");

    // The programs read what the shell wrote, through their own fold.
    auto t = dir.open();
    EXPECT_EQ(t->scalar("SELECT nserie FROM Tarvolin WHERE tplus_fold(referencia_gis) = "
                        "tplus_fold(?)",
                        {QStringLiteral("ñandú")})
                  .toInt(),
              8);
    t.reset();

    const Shell dumped = sqlite3(file, ".dump\n");
    ASSERT_EQ(dumped.exitCode, 0) << dumped.output.toStdString();
    ASSERT_TRUE(dumped.output.contains("tplus_fold(referencia_gis)"));
    const QString copy = dir.file("copy.mdb");
    const Shell restored = sqlite3(copy, dumped.output + "PRAGMA integrity_check;\n"
                                                         "SELECT COUNT(*) FROM Tarvolin;\n"
                                                         "SELECT COUNT(*) FROM Recepcion_Tplus;\n");
    ASSERT_EQ(restored.exitCode, 0) << restored.output.toStdString();
    EXPECT_TRUE(restored.output.endsWith("ok\n2\n1\n")) << restored.output.toStdString();
    EXPECT_EQ(sqlite3(copy, ".dump\n").output, dumped.output);
}

TEST_F(FoldExtension, FoldsEveryLetterAsTheProgramsDo) {
    // Special foldings, one letter to several, titlecase, signs that fold into
    // letters, and letters outside the 16-bit plane.
    const QStringList letters{
        QStringLiteral("PEÑA"),          QStringLiteral("Straße"), QStringLiteral("ẞ"),
        QStringLiteral("İstanbul"),      QStringLiteral("ΣΑΣ ς"),  QStringLiteral("ǅ ǈ"),
        QStringLiteral("ﬁ ﬀ"),           QStringLiteral("K Å Ω"),  QStringLiteral("ᏸ Ꭰ"),
        QStringLiteral("𐐀𐐁 𞤀"), QStringLiteral("ÀÉÎÕÜ"),  QString()};
    auto t = dir.open();
    QString script;
    QString expected;
    for (const QString& text : letters) {
        QString literal = text;
        literal.replace('\'', "''");
        script += QStringLiteral("SELECT quote(tplus_fold('%1'));\n").arg(literal);
        const QString programs = t->scalar("SELECT tplus_fold(?)", {text}).toString();
        EXPECT_EQ(programs, text.toCaseFolded()) << text.toStdString();
        expected += QStringLiteral("'%1'\n").arg(programs);
    }
    script += "SELECT quote(tplus_fold(NULL));\n";
    expected += "NULL\n";
    const Shell shell = sqlite3(dir.file("t+.mdb"), script);
    ASSERT_EQ(shell.exitCode, 0) << shell.output.toStdString();
    EXPECT_EQ(shell.output, expected);
}

TEST_F(FoldExtension, TplusDbCheckRunsTheIntegrityCheck) {
    QProcess check;
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start(QStringLiteral(TPLUS_BIN_DIR "/tplus-db"), {"check", dir.file("t+.mdb")});
    ASSERT_TRUE(check.waitForFinished(60000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAll().toStdString();

    // An index that no longer matches its table: the fold-indexed one breaks.
    const Shell broken =
        sqlite3(dir.file("t+.mdb"), "PRAGMA writable_schema=ON;\n"
                                    "UPDATE sqlite_schema SET sql = replace(sql, "
                                    "'tplus_fold(referencia_gis), referencia_gis', "
                                    "'referencia_gis, tplus_fold(referencia_gis)') "
                                    "WHERE name = 'tarvolin_referencia_fold_exact';\n");
    ASSERT_EQ(broken.exitCode, 0) << broken.output.toStdString();
    check.start(QStringLiteral(TPLUS_BIN_DIR "/tplus-db"), {"check", dir.file("t+.mdb")});
    ASSERT_TRUE(check.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(check.readAll());
    EXPECT_EQ(check.exitCode(), 1) << output.toStdString();
    EXPECT_TRUE(output.contains("tarvolin_referencia_fold_exact")) << output.toStdString();
}

namespace {

struct Outcome {
    int exitCode = -1;
    QString output;
};

Outcome tplusDb(const QStringList& arguments, const QByteArray& input = {}) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(TPLUS_BIN_DIR "/tplus-db"), arguments);
    if (!process.waitForStarted(10000))
        return {-1, process.errorString()};
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        return {-1, QStringLiteral("tplus-db did not finish")};
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
}

} // namespace

TEST_F(FoldExtension, TplusDbSqlOpensTheShellWithTheFoldOnAnAliasOrAFile) {
    for (const QString& target : {QStringLiteral("t+"), dir.file("t+.mdb")}) {
        const Outcome run = tplusDb({"sql", target}, "SELECT tplus_fold('ÑANDÚ');\n"
                                                     "SELECT COUNT(*) FROM Tarvolin;\n");
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        EXPECT_EQ(run.output, "ñandú\n1\n") << target.toStdString();
    }
    // The shell would make an empty database of a mistyped name.
    const Outcome missing = tplusDb({"sql", dir.file("t+x.mdb")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.output.contains("file not found")) << missing.output.toStdString();
    EXPECT_FALSE(QFile::exists(dir.file("t+x.mdb")));
}

TEST(DatabaseShell, IsSqlite3WithTheFoldOrPsqlWithThePasswordOutOfItsArguments) {
    db::ConnectionSpec file;
    file.driver = QStringLiteral("QSQLITE");
    file.databaseName = QStringLiteral("/srv/t plus/t+.mdb");
    const db::ShellCommand sqlite =
        db::databaseShell(file, QStringLiteral("/usr/lib/tplus/tplus_fold"));
    EXPECT_EQ(sqlite.program, "sqlite3");
    EXPECT_EQ(sqlite.arguments,
              QStringList({"-cmd", ".load '/usr/lib/tplus/tplus_fold'", "/srv/t plus/t+.mdb"}));

    db::ConnectionSpec server;
    server.driver = QStringLiteral("QPSQL");
    server.databaseName = QStringLiteral("tplus it");
    server.host = QStringLiteral("127.0.0.1");
    server.port = 5433;
    server.user = QStringLiteral("o'brien");
    server.password = QStringLiteral("s3cret");
    const db::ShellCommand psql = db::databaseShell(server, {});
    EXPECT_EQ(psql.program, "psql");
    EXPECT_EQ(psql.arguments,
              QStringList({"dbname='tplus it' host='127.0.0.1' port='5433' user='o\\'brien'"}));
    EXPECT_FALSE(psql.arguments.join(' ').contains("s3cret"));
    EXPECT_EQ(psql.environment.value("PGPASSWORD"), "s3cret");

    server.password.clear();
    EXPECT_NE(db::databaseShell(server, {}).environment.value("PGPASSWORD"), "s3cret");
}
