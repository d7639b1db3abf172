#include "logger_editor_window.h"
#include "program_dir_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace tplus;
using namespace tplus::desktop;

namespace {

class EditorWindow : public ::testing::TestWithParam<test::Engine> {
protected:
    void SetUp() override {
        t = dir.open();
        ASSERT_TRUE(t->exec("INSERT INTO Tarvolin (nserie, referencia_gis, coordx, coordy) "
                            "VALUES (1001, 'R1', '2.1', '41.3')"));
        ASSERT_TRUE(t->exec("INSERT INTO Recepcion_Tplus (nserie, referencia_gis, fecha) "
                            "VALUES (1001, 'R1', 40000)"));
        form = std::make_unique<TForm5>(*t);
        form->show();
    }
    template <typename W> W* child(const char* name) {
        W* w = form->findChild<W*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void click(const char* name) {
        QTest::mouseClick(child<QAbstractButton>(name), Qt::LeftButton);
    }
    void pick(const QString& reference) {
        auto* list = child<QComboBox>("loggerList");
        const int index = list->findText(reference);
        ASSERT_GE(index, 0);
        list->setCurrentIndex(index);
        emit list->activated(index);
    }

    test::ProgramDir dir{GetParam()};
    std::unique_ptr<db::Connection> t;
    std::unique_ptr<TForm5> form;
};

} // namespace

TEST_P(EditorWindow, StartsWithOnlyTheRadioButton) {
    EXPECT_EQ(form->windowTitle(), "DataBase edition menu");
    EXPECT_EQ(form->size(), QSize(481, 315));
    EXPECT_TRUE(child<QRadioButton>("radioTarvolin")->isVisible());
    EXPECT_FALSE(child<QComboBox>("loggerList")->isVisible());
    EXPECT_FALSE(child<QPushButton>("buttonNew")->isVisible());
    EXPECT_FALSE(child<QFrame>("editPanel")->isVisible());
    EXPECT_EQ(child<QLineEdit>("boxSerial")->maxLength(), 8);
    EXPECT_EQ(child<QLineEdit>("boxComment")->maxLength(), 20);
}

TEST_P(EditorWindow, EditAndSaveThroughTheBoxes) {
    QSignalSpy changed(form.get(), &TForm5::loggersChanged);
    click("radioTarvolin");
    EXPECT_TRUE(child<QComboBox>("loggerList")->isVisible());
    EXPECT_TRUE(child<QLabel>("prompt")->text().startsWith("Select The Tarvolin to Modify\n"));
    pick("R1");
    EXPECT_TRUE(child<QFrame>("editPanel")->isVisible());
    EXPECT_TRUE(child<QPushButton>("buttonSave")->isVisible());
    EXPECT_FALSE(child<QPushButton>("buttonAdd")->isVisible());
    EXPECT_EQ(child<QLineEdit>("boxLatitude")->text(), "41.3");
    child<QLineEdit>("boxComment")->setText("R2");
    child<QLineEdit>("boxLongitude")->setText("2.2");
    click("buttonSave");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(child<QFrame>("editPanel")->isVisible());
    EXPECT_EQ(t->scalar("SELECT coordx FROM Tarvolin WHERE referencia_gis = 'R2'").toString(),
              "2.2");
    EXPECT_EQ(t->scalar("SELECT referencia_gis FROM Recepcion_Tplus").toString(), "R2");
    EXPECT_EQ(child<QComboBox>("loggerList")->findText("R2"), 0);
}

TEST_P(EditorWindow, NewAddAndDelete) {
    click("radioTarvolin");
    click("buttonNew");
    EXPECT_TRUE(child<QPushButton>("buttonAdd")->isVisible());
    EXPECT_FALSE(child<QPushButton>("buttonDelete")->isVisible());
    EXPECT_EQ(child<QLineEdit>("boxSerial")->text(), "");
    QTest::keyClicks(child<QLineEdit>("boxSerial"), "123456789");
    child<QLineEdit>("boxComment")->setText("New one");
    click("buttonAdd");
    EXPECT_EQ(t->scalar("SELECT nserie FROM Tarvolin WHERE referencia_gis = 'New one'").toInt(),
              12345678);
    pick("R1");
    // On a server no copy is kept before the deletion: the operator is told
    // so in a box, which is answered here.
    QString told;
    if (GetParam() == test::Engine::Postgresql)
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                told = box->text();
                box->accept();
            }
        });
    click("buttonDelete");
    EXPECT_EQ(told.contains("server's own backup"), GetParam() == test::Engine::Postgresql)
        << told.toStdString();
    EXPECT_EQ(t->scalar("SELECT count(*) FROM Recepcion_Tplus").toInt(), 0);
    EXPECT_EQ(child<QComboBox>("loggerList")->findText("R1"), -1);
    pick("New one");
    click("buttonCancel");
    EXPECT_FALSE(child<QFrame>("editPanel")->isVisible());
}

TEST_P(EditorWindow, SavingKeepsStoredValuesLongerThanTheBoxLimits) {
    // A patrol file can store a longer serial or reference than the operator may type.
    const QString longReference = QStringLiteral("Hydrant at the old mill road");
    ASSERT_TRUE(t->exec("INSERT INTO Tarvolin (nserie, referencia_gis, coordx, coordy) "
                        "VALUES (123456789, ?, '2.1', '41.3')",
                        {longReference}));
    ASSERT_TRUE(t->exec("INSERT INTO Recepcion_Tplus (nserie, referencia_gis, fecha) "
                        "VALUES (123456789, ?, 40000)",
                        {longReference}));
    click("radioTarvolin");
    pick(longReference);
    EXPECT_EQ(child<QLineEdit>("boxSerial")->text(), "123456789");
    EXPECT_EQ(child<QLineEdit>("boxComment")->text(), longReference);
    child<QLineEdit>("boxLocation")->setText("Mill road");
    click("buttonSave");
    EXPECT_EQ(t->scalar("SELECT nserie FROM Tarvolin WHERE ubicacion = 'Mill road'").toLongLong(),
              123456789);
    EXPECT_EQ(
        t->scalar("SELECT referencia_gis FROM Tarvolin WHERE ubicacion = 'Mill road'").toString(),
        longReference);
    EXPECT_EQ(t->scalar("SELECT count(*) FROM Recepcion_Tplus WHERE nserie = 123456789 AND "
                        "referencia_gis = ?",
                        {longReference})
                  .toInt(),
              1);
    // What the operator types is still held to the limits.
    click("buttonNew");
    QTest::keyClicks(child<QLineEdit>("boxSerial"), "123456789");
    EXPECT_EQ(child<QLineEdit>("boxSerial")->text(), "12345678");
}

TPLUS_ON_BOTH_ENGINES(EditorWindow);
