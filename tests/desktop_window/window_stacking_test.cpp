#include "window_manager_display.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

using tplus::test::WindowManagerDisplay;

namespace {

const QString kMap = QStringLiteral("Tarvolin Position Map");
const QString kGraph = QStringLiteral("Patrols Graph");

// One line of the probe: a title and the stacking order, bottom first.
struct Stacking {
    QString title;
    QStringList windows;
    qsizetype at(const QString& name) const { return windows.lastIndexOf(name); }
};

std::vector<Stacking> probeStackings(const WindowManagerDisplay& display) {
    QProcess probe;
    probe.setProcessEnvironment(display.environment());
    probe.start(QStringLiteral(TPLUS_TEST_BIN_DIR "/tplus-stacking-probe"), {});
    EXPECT_TRUE(probe.waitForFinished(90000)) << "the probe did not end";
    std::vector<Stacking> stackings;
    const QString out = QString::fromUtf8(probe.readAllStandardOutput());
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
        QStringList fields = line.split('|');
        Stacking stacking{fields.takeFirst(), fields};
        stackings.push_back(stacking);
    }
    return stackings;
}

} // namespace

// With the map and the graph up (both stay on top), every dialog of the
// program is above them while it waits for an answer, and they are back on
// top once it is gone.
TEST(WindowStacking, EveryDialogOpensAboveTheMapAndTheGraph) {
    WindowManagerDisplay display;
    if (!display.ready())
        GTEST_SKIP() << display.reason().toStdString();
    const std::vector<Stacking> stackings = probeStackings(display);
    QStringList dialogs;
    for (const Stacking& s : stackings) {
        if (s.title == "AFTER") {
            EXPECT_GT(s.at(kMap), s.at("tarvolin")) << s.windows.join(", ").toStdString();
            EXPECT_GT(s.at(kGraph), s.at("tarvolin")) << s.windows.join(", ").toStdString();
            continue;
        }
        const QString title = s.title.mid(QStringLiteral("DIALOG ").size());
        dialogs.append(title);
        const qsizetype dialog = s.windows.size() - 1;
        EXPECT_EQ(s.windows.value(dialog), title) << s.windows.join(", ").toStdString();
        EXPECT_GT(dialog, s.at(kMap)) << title.toStdString();
        EXPECT_GT(dialog, s.at(kGraph)) << title.toStdString();
    }
    // The graph's own notice at its opening and again while it is up, a
    // notice, a question and the report set-up.
    EXPECT_EQ(dialogs,
              (QStringList{"tarvolin", "tarvolin", "Confirm", "tarvolin", "Opciones de Salida"}));
    ASSERT_FALSE(stackings.empty());
    EXPECT_EQ(stackings.back().title, "AFTER");
    // While the dialogs were up the map and graph were in the list at all.
    EXPECT_GE(stackings[1].at(kMap), 0);
    EXPECT_GE(stackings[1].at(kGraph), 0);
}
