#include "report_command.h"
#include "report_fixture.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <deque>

using namespace tplus::desktop;
using namespace tplus::desktop::test;

namespace {

// Answers the set-up dialog from a script and records what was shown.
class ScriptedReportUi : public ReportUi {
public:
    std::deque<std::optional<ReportOutputChoice>> answers;
    int setUps = 0;
    std::vector<ReportContent> previews;
    std::vector<ReportContent> prints;
    QStringList statuses;
    bool statusOpen = false;

    std::optional<ReportOutputChoice> chooseOutput() override {
        ++setUps;
        if (answers.empty())
            throw std::logic_error("unexpected set-up dialog");
        const auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void preview(const ReportContent& content, const ReportOutputChoice&) override {
        previews.push_back(content);
    }
    void print(const ReportContent& content, const ReportOutputChoice&) override {
        prints.push_back(content);
    }
    void showStatus(const QString& text) override {
        statuses.append(text);
        statusOpen = true;
    }
    void closeStatus() override { statusOpen = false; }
};

ReportOutputChoice toFile(ReportFileFormat format) {
    ReportOutputChoice choice;
    choice.destination = ReportDestination::File;
    choice.format = format;
    return choice;
}

class ReportCommand : public ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        addLogger(fixedDb(), {1001, "Calle Mayor 1", 0, 0, QDate(2009, 11, 25)});
        addLogger(liftAndShiftDb(), {3001, "Obra Norte", 0, 1, QDate(2009, 12, 2)});
    }

    bool run(OperatingMode mode, const QString& shipped = QStringLiteral(TPLUS_BIN_DIR)) {
        return runPatrolReport(reportRequest(mode, shipped), m_ui, m_dialogs);
    }

    ScriptedReportUi m_ui;
};

// A database that refuses, once per engine.
class ReportCommandOnEitherEngine : public OnBothEngines<ReportCommand> {};
TPLUS_ON_BOTH_ENGINES(ReportCommandOnEitherEngine);

} // namespace

TEST_F(ReportCommand, BothReportsGetTheSameMapPathAndTheirOwnProject) {
    writeMapPicture(m_dir->file("UltPat.bmp"));
    m_ui.answers = {ReportOutputChoice(), ReportOutputChoice()};
    ASSERT_TRUE(run(OperatingMode::Fixed));
    ASSERT_TRUE(run(OperatingMode::LiftAndShift));
    ASSERT_EQ(m_ui.previews.size(), 2u);
    const ReportContent& fixed = m_ui.previews[0];
    const ReportContent& lift = m_ui.previews[1];
    EXPECT_EQ(fixed.title, QStringLiteral("Last Patrol"));
    EXPECT_EQ(lift.title, QStringLiteral("Lift and Shift DataBase Report"));
    EXPECT_EQ(fixed.picture.path, m_dir->file("UltPat.bmp"));
    EXPECT_EQ(lift.picture.path, fixed.picture.path);
    EXPECT_EQ(fixed.picture.image.size(), QSize(953, 627));
    ASSERT_EQ(fixed.rows.size(), 1u);
    EXPECT_EQ(fixed.rows[0].cells.first(), QStringLiteral("Calle Mayor 1"));
    ASSERT_EQ(lift.rows.size(), 1u);
    EXPECT_EQ(lift.rows[0].cells.first(), QStringLiteral("Obra Norte"));
    EXPECT_TRUE(m_dialogs.notices.isEmpty()) << m_dialogs.notices.join('\n').toStdString();
}

TEST_F(ReportCommand, TheMapPathIsPassedBeforeTheMapWasEverOpened) {
    ReportOutputChoice printer;
    printer.destination = ReportDestination::Printer;
    m_ui.answers = {printer};
    ASSERT_TRUE(run(OperatingMode::Fixed));
    ASSERT_EQ(m_ui.prints.size(), 1u);
    EXPECT_EQ(m_ui.prints[0].picture.path, m_dir->file("UltPat.bmp"));
    EXPECT_TRUE(m_ui.prints[0].picture.image.isNull());
}

TEST_F(ReportCommand, AFileGoesWhereTheSaveDialogSaysInTheChosenFormat) {
    m_ui.answers = {toFile(ReportFileFormat::Pdf), toFile(ReportFileFormat::Text)};
    m_dialogs.fileAnswers = {m_dir->file("patrol"), m_dir->file("patrol.txt")};
    ASSERT_TRUE(run(OperatingMode::Fixed));
    ASSERT_TRUE(run(OperatingMode::LiftAndShift));
    EXPECT_EQ(m_dialogs.fileFilters,
              (QStringList{"Adobe Acrobat (PDF)|*.pdf", "Plain Text (TXT)|*.txt"}));
    // The format's suffix is added to a bare name.
    EXPECT_TRUE(pdfText(m_dir->file("patrol.pdf")).contains("Calle Mayor 1"));
    QFile text(m_dir->file("patrol.txt"));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_TRUE(text.readAll().contains("Obra Norte"));
    EXPECT_TRUE(m_ui.statuses.contains("Generating page 1"))
        << m_ui.statuses.join(',').toStdString();
    EXPECT_TRUE(m_ui.statuses.contains("Printing page 1"));
    EXPECT_FALSE(m_ui.statusOpen);
}

TEST_F(ReportCommand, AnExistingFileIsReplacedOnlyAfterYes) {
    const QString path = m_dir->file("old.txt");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("kept");
    old.close();
    m_ui.answers = {toFile(ReportFileFormat::Text), toFile(ReportFileFormat::Text)};
    m_dialogs.fileAnswers = {path, path};
    m_dialogs.confirmAnswers = {false, true};

    EXPECT_FALSE(run(OperatingMode::Fixed));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("kept"));
    old.close();

    EXPECT_TRUE(run(OperatingMode::Fixed));
    EXPECT_EQ(m_dialogs.asked, (QStringList{"File already exists. Replace it?",
                                            "File already exists. Replace it?"}));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_TRUE(old.readAll().contains("Calle Mayor 1"));
}

TEST_F(ReportCommand, CancellingTheSetUpOrTheFileNameSendsNothing) {
    m_ui.answers = {std::nullopt, toFile(ReportFileFormat::Pdf)};
    m_dialogs.fileAnswers = {QString()};
    EXPECT_FALSE(run(OperatingMode::Fixed));
    EXPECT_FALSE(run(OperatingMode::Fixed));
    EXPECT_TRUE(m_ui.previews.empty());
    EXPECT_TRUE(m_dialogs.notices.isEmpty());
    EXPECT_EQ(m_ui.setUps, 2);
}

TEST_F(ReportCommand, AMissingProjectIsToldAndEndsTheCommandBeforeTheSetUp) {
    QTemporaryDir noShippedFiles;
    EXPECT_FALSE(run(OperatingMode::LiftAndShift, noShippedFiles.path()));
    EXPECT_EQ(m_dialogs.notices,
              QStringList{"Report project not found: " + m_dir->file("Informe_it.rav")});
    EXPECT_EQ(m_ui.setUps, 0);
    EXPECT_FALSE(QFileInfo::exists(m_dir->file("Informe_it.rav")));
}

// The shipped projects come in at the first start only; a site that has its
// own and lacks one is told which.
TEST_F(ReportCommand, AProjectMissingBesideTheSitesOwnIsAnErrorWithItsName) {
    m_ui.answers = {ReportOutputChoice()};
    ASSERT_TRUE(run(OperatingMode::Fixed));
    EXPECT_TRUE(QFileInfo::exists(m_dir->file("Informe.rav")));
    EXPECT_TRUE(QFileInfo::exists(m_dir->file("Informe_it.rav")));

    ASSERT_TRUE(QFile::remove(m_dir->file("Informe_it.rav")));
    EXPECT_FALSE(run(OperatingMode::LiftAndShift));
    EXPECT_EQ(m_dialogs.notices,
              QStringList{"Report project not found: " + m_dir->file("Informe_it.rav")});
    EXPECT_EQ(m_ui.setUps, 1);
    EXPECT_FALSE(QFileInfo::exists(m_dir->file("Informe_it.rav")));
}

TEST_F(ReportCommand, ATextReportSaysOnceWhatTheCodePageCannotCarry) {
    addLogger(fixedDb(), {1002, "Ωmega Ω", 0, 0, QDate(2009, 11, 25)});
    m_ui.answers = {toFile(ReportFileFormat::Text), toFile(ReportFileFormat::Pdf)};
    m_dialogs.fileAnswers = {m_dir->file("patrol.txt"), m_dir->file("patrol.pdf")};
    ASSERT_TRUE(run(OperatingMode::Fixed));
    ASSERT_EQ(m_dialogs.notices.size(), 1);
    EXPECT_TRUE(m_dialogs.notices[0].contains("has no \"Ω\""))
        << m_dialogs.notices[0].toStdString();
    // A PDF carries every character.
    ASSERT_TRUE(run(OperatingMode::Fixed));
    EXPECT_EQ(m_dialogs.notices.size(), 1);
}

TEST_P(ReportCommandOnEitherEngine, ADatabaseThatRefusesIsToldAndSendsNothing) {
    ASSERT_TRUE(liftAndShiftDb().exec("DROP TABLE Tarvolin"));
    m_ui.answers = {ReportOutputChoice()};
    liftAndShiftDb().setQuietRefusals(true);
    EXPECT_FALSE(run(OperatingMode::LiftAndShift));
    ASSERT_EQ(m_dialogs.notices.size(), 1);
    EXPECT_TRUE(m_dialogs.notices[0].startsWith("Report " + m_dir->file("Informe_it.rav") + ": "))
        << m_dialogs.notices[0].toStdString();
    EXPECT_TRUE(m_ui.previews.empty());
}
