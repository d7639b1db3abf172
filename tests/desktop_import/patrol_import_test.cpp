#include "case_name.h"
#include "engine.h"
#include "patrol_import.h"
#include "patrol_rows.h"
#include "program_dir_fixture.h"

#include "ansi_text_file.h"
#include "io_error.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace tplus;
using namespace tplus::desktop;

namespace {

using tplus::test::PrintTo;

const QDate kToday(2009, 12, 1);
const QString kHeader1 = QStringLiteral(R"("Riduzuzaror Brenholt V5.2.0")");
const QString kHeader2 = QStringLiteral(
    R"("NoSeri","Ref","Coment1","Coment2","Ubicado","Recibido","Fecha","Estado","Nivel","Dispersion","Comentarios Usuario",)");
const QString kExample = QStringLiteral(
    R"(04080073,"AA ____ ____","REF-1","41,386/2,175","","","25/11/2009","L",45,12,"")");
const QString kExampleLogger = QStringLiteral("4080073|2.175|41.386|REF-1|127|1|45|12|25/11/2009");
const QString kExampleReading = QStringLiteral("01/12/2009|4080073|REF-1|1|45|12|25/11/2009");

struct LineCase {
    const char* name;
    QString line;
    QStringList loggers;
    QStringList readings;
    int refusals;
};

class PatrolLines : public ::testing::TestWithParam<std::tuple<LineCase, test::Engine>> {};

} // namespace

TEST_P(PatrolLines, RowsStored) {
    const LineCase& c = std::get<0>(GetParam());
    test::ProgramDir dir(std::get<1>(GetParam()));
    auto t = dir.open();
    t->setQuietRefusals(true);
    PatrolImporter importer(*t, kToday);
    importer.procesalinea(c.line, 3);
    EXPECT_EQ(test::loggerRows(*t), c.loggers);
    EXPECT_EQ(test::readingRows(*t), c.readings);
    EXPECT_EQ(importer.report().refusals.size(), c.refusals)
        << importer.report().refusals.join("\n").toStdString();
    for (const QString& refusal : importer.report().refusals)
        EXPECT_TRUE(refusal.startsWith("line 3: ")) << refusal.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    PatrolLineTable, PatrolLines,
    ::testing::Combine(
        ::testing::Values(
            LineCase{"Example", kExample, {kExampleLogger}, {kExampleReading}, 0},
            LineCase{"EmptyReferenceUsesSerial",
                     R"(04080073,"AA ____ ____","","41,386/2,175","","","25/11/2009","L",45,12,"")",
                     {"4080073|2.175|41.386|04080073|127|1|45|12|25/11/2009"},
                     {"01/12/2009|4080073|04080073|1|45|12|25/11/2009"},
                     0},
            LineCase{"CoordinatesWithoutSlash",
                     R"(04080073,"AA ____ ____","REF-1","41,386","","","25/11/2009","L",45,12,"")",
                     {"4080073|0|0|REF-1|127|1|45|12|25/11/2009"},
                     {kExampleReading},
                     0},
            LineCase{"OnlyLongitude",
                     R"(04080073,"AA ____ ____","REF-1","/2,175","","","25/11/2009","L",45,12,"")",
                     {"4080073|2.175|0|REF-1|127|1|45|12|25/11/2009"},
                     {kExampleReading},
                     0},
            LineCase{"EmptyDateStoresLoggerOnly",
                     R"(04080073,"AA ____ ____","REF-1","41,386/2,175","","","","",0,0,"")",
                     {"4080073|2.175|41.386|REF-1|127||||"},
                     {},
                     0},
            LineCase{
                "ThreeFurtherGroups",
                R"(04080073,"AA ____ ____","REF-1","41,386/2,175","","","25/11/2009","L",45,12,)"
                R"("26/11/2009","N",40,10,"27/11/2009","F",50,11,"28/11/2009","A",30,"9")",
                {kExampleLogger},
                {kExampleReading, "01/12/2009|4080073|REF-1|0|40|10|26/11/2009",
                 "01/12/2009|4080073|REF-1|1|50|11|27/11/2009",
                 "01/12/2009|4080073|REF-1|0|30|9|28/11/2009"},
                0},
            LineCase{
                "StatusXIsRefused",
                R"(04080073,"AA ____ ____","REF-1","41,386/2,175","","","25/11/2009","X",45,12,"")",
                {},
                {},
                2},
            LineCase{
                "FilledLastFieldEndsTheLine",
                R"(04080073,"AA ____ ____","REF-1","41,386/2,175","","","25/11/2009","L",45,12,"leak near valve")",
                {kExampleLogger},
                {kExampleReading},
                0},
            LineCase{
                "FieldWithCommaAfterItIsAFurtherDate",
                R"(04080073,"AA ____ ____","REF-1","41,386/2,175","","","25/11/2009","L",45,12,"note",)",
                {kExampleLogger},
                {kExampleReading},
                1},
            LineCase{
                "QuotedNumbersAndAQuoteInTheReference",
                R"("04080073","AA ____ ____","O'Hara","41,386/2,175","","","25/11/2009","F","45","12","")",
                {"4080073|2.175|41.386|O'Hara|127|1|45|12|25/11/2009"},
                {"01/12/2009|4080073|O'Hara|1|45|12|25/11/2009"},
                0},
            LineCase{
                "EmptyLevelIsRefused",
                R"(04080073,"AA ____ ____","REF-1","41,386/2,175","","","25/11/2009","L",,12,"")",
                {},
                {},
                2},
            LineCase{
                "InvalidDateIsRefused",
                R"(04080073,"AA ____ ____","REF-1","41,386/2,175","","","31/02/2009","L",45,12,"")",
                {},
                {},
                2},
            LineCase{"EmptyLineStoresNothing", "", {}, {}, 0}),
        ::testing::ValuesIn(test::kBothEngines)),
    [](const ::testing::TestParamInfo<std::tuple<LineCase, test::Engine>>& info) {
        return std::string(std::get<0>(info.param).name) + "_" +
               test::engineText(std::get<1>(info.param));
    });

class PatrolHeader : public ::testing::TestWithParam<test::Engine> {};

TEST_P(PatrolHeader, WorkListHeaderLinesAreSkipped) {
    test::ProgramDir dir(GetParam());
    auto t = dir.open();
    const PatrolImportReport report =
        importPatrolLines(*t, {kHeader1, "", kHeader2, kExample}, kToday, "x.csv");
    EXPECT_EQ(test::loggerRows(*t), QStringList{kExampleLogger});
    EXPECT_EQ(test::readingRows(*t), QStringList{kExampleReading});
    EXPECT_TRUE(report.refusals.isEmpty()) << report.refusals.join("\n").toStdString();
    EXPECT_EQ(report.dataLines, 1);
}

TEST_P(PatrolHeader, HeaderAfterTheFirstDataLineIsParsedAndRefused) {
    test::ProgramDir dir(GetParam());
    auto t = dir.open();
    t->setQuietRefusals(true);
    const PatrolImportReport report =
        importPatrolLines(*t, {kHeader1, kHeader2, kExample, kHeader2}, kToday, "x.csv");
    EXPECT_EQ(test::loggerRows(*t), QStringList{kExampleLogger});
    EXPECT_EQ(test::rowCount(*t, "Recepcion_Tplus"), 1);
    ASSERT_FALSE(report.refusals.isEmpty());
    EXPECT_TRUE(report.refusals.first().startsWith("line 4: "))
        << report.refusals.first().toStdString();
    const QString notice = patrolRefusalNotice(report);
    EXPECT_TRUE(notice.contains("x.csv")) << notice.toStdString();
    EXPECT_TRUE(notice.contains("line 4: ")) << notice.toStdString();
}

TEST_P(PatrolHeader, HeaderOnlyFileImportsNothing) {
    test::ProgramDir dir(GetParam());
    auto t = dir.open();
    const PatrolImportReport report = importPatrolLines(*t, {kHeader1, kHeader2}, kToday);
    EXPECT_EQ(report.dataLines, 0);
    EXPECT_FALSE(report.changedDatabase());
    EXPECT_EQ(test::rowCount(*t, "Tarvolin"), 0);
    EXPECT_TRUE(patrolRefusalNotice(report).isEmpty());
}

TPLUS_ON_BOTH_ENGINES(PatrolHeader);

// A serial already stored keeps its one row and its reference; the readings
// follow the stored logger, and its latest values follow a newer patrol.
class PatrolStoredSerial : public ::testing::TestWithParam<test::Engine> {
protected:
    void SetUp() override {
        t = dir.open();
        ASSERT_TRUE(t->exec("INSERT INTO Tarvolin (nserie, referencia_gis, coordx, coordy, "
                            "nserierep, estado, nivel, dispersion, fecha) "
                            "VALUES (4080073, 'Hydrant 7', '2.1', '41.3', 0, 0, 20, 5, ?)",
                            {db::dateParam("20/11/2009")}));
    }
    QString line(const QString& date) {
        return QStringLiteral(
                   R"(04080073,"AA ____ ____","REF-1","41,386/2,175","","","%1","L",45,12,"")")
            .arg(date);
    }
    test::ProgramDir dir{GetParam()};
    std::unique_ptr<db::Connection> t;
};

TEST_P(PatrolStoredSerial, NewerPatrolUpdatesLatestValues) {
    const PatrolImportReport report = importPatrolLines(*t, {line("25/11/2009")}, kToday);
    EXPECT_EQ(test::loggerRows(*t), QStringList{"4080073|2.1|41.3|Hydrant 7||1|45|12|25/11/2009"});
    EXPECT_EQ(test::readingRows(*t),
              QStringList{"01/12/2009|4080073|Hydrant 7|1|45|12|25/11/2009"});
    EXPECT_EQ(report.loggersUpdated, 1);
    EXPECT_TRUE(report.refusals.isEmpty()) << report.refusals.join("\n").toStdString();
}

TEST_P(PatrolStoredSerial, SameDayUpdatesOlderDayOnlyAddsTheReading) {
    importPatrolLines(*t, {line("10/11/2009")}, kToday);
    EXPECT_EQ(test::loggerRows(*t), QStringList{"4080073|2.1|41.3|Hydrant 7||0|20|5|20/11/2009"});
    EXPECT_EQ(test::readingRows(*t),
              QStringList{"01/12/2009|4080073|Hydrant 7|1|45|12|10/11/2009"});
    importPatrolLines(*t, {line("20/11/2009")}, kToday);
    EXPECT_EQ(test::loggerRows(*t), QStringList{"4080073|2.1|41.3|Hydrant 7||1|45|12|20/11/2009"});
}

TEST_P(PatrolStoredSerial, SecondImportOfTheSameFileAddsReadingsTwice) {
    const QString path = dir.file("patrol.csv");
    writeAnsiLines(path, {kHeader1, kHeader2, line("25/11/2009")});
    importPatrolFile(*t, path, kToday);
    const PatrolImportReport second = importPatrolFile(*t, path, kToday);
    EXPECT_EQ(test::rowCount(*t, "Tarvolin"), 1);
    EXPECT_EQ(test::readingRows(*t),
              QStringList({"01/12/2009|4080073|Hydrant 7|1|45|12|25/11/2009",
                           "01/12/2009|4080073|Hydrant 7|1|45|12|25/11/2009"}));
    EXPECT_TRUE(second.refusals.isEmpty());
}

TPLUS_ON_BOTH_ENGINES(PatrolStoredSerial);

TEST(PatrolFile, UnreadableFileNamesItAndImportsNothing) {
    test::ProgramDir dir;
    auto t = dir.open();
    const QString path = dir.file("missing.csv");
    try {
        importPatrolFile(*t, path, kToday);
        FAIL() << "no error";
    } catch (const IoError& error) {
        EXPECT_TRUE(error.text().contains(path)) << error.text().toStdString();
    }
    EXPECT_EQ(test::rowCount(*t, "Tarvolin"), 0);
}

TEST(PatrolFile, ReadsWindows1252AndEveryLineEnding) {
    test::ProgramDir dir;
    auto t = dir.open();
    const QString path = dir.file("p.csv");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(toAnsi(kHeader1) + "\r\n" + toAnsi(kHeader2) + "\n" +
               toAnsi(QStringLiteral(R"(1234,"AA","Peñón","1/2","","","25/11/2009","N",1,2,"")")) +
               "\r\n" +
               toAnsi(QStringLiteral(R"(5678,"AA","Kai","1/2","","","25/11/2009","N",1,2,"")")) +
               "\r\n");
    file.close();
    const PatrolImportReport report = importPatrolFile(*t, path, kToday);
    EXPECT_EQ(report.dataLines, 2);
    EXPECT_EQ(test::loggerRows(*t), QStringList({"1234|2|1|Peñón|127|0|1|2|25/11/2009",
                                                 "5678|2|1|Kai|127|0|1|2|25/11/2009"}));
}
