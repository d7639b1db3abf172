#include "browser_test_support.h"

#include "page_settings.h"

#include "browser_setup.h"
#include "page_files.h"
#include "page_installer.h"
#include "program_directory.h"
#include "wait_until.h"

#include <QDir>
#include <QSignalSpy>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>

#include <memory>

namespace tplus::desktop::test {

namespace {

// The chart scheme must be known before the application object exists.
[[maybe_unused]] const bool kEngineReady = (prepareBrowserEngine(), true);

} // namespace

QVariant evaluate(QWebEnginePage* page, const QString& script) {
    auto result = std::make_shared<std::pair<bool, QVariant>>(false, QVariant());
    page->runJavaScript(script, [result](const QVariant& value) {
        result->first = true;
        result->second = value;
    });
    tplus::test::waitUntil([result] { return result->first; }, 10000);
    return result->second;
}

bool loadAndWait(QWebEngineView& browser, const QString& path) {
    QSignalSpy finished(&browser, &QWebEngineView::loadFinished);
    browser.load(pageUrl(QDir(tplus::programDirectory()).relativeFilePath(path)));
    return finished.wait(20000) && finished.first().first().toBool();
}

void MapFixture::SetUp() {
    DesktopFixture::SetUp();
    // Tests never reach the online tile server: the map shows its plain background.
    m_dir->writeLines(QString::fromLatin1(kPageSettingsFileName), {"tiles="});
    prepareBrowserProfile();
    const PageInstallResult installed =
        installMissingPages(QStringLiteral(TPLUS_BIN_DIR), m_dir->path());
    ASSERT_TRUE(installed.problems.isEmpty()) << installed.problems.join('\n').toStdString();
    MainController& controller = makeController();
    controller.startUp();
    m_maps = std::make_unique<MapWindows>(controller, m_dialogs, PageSettings{});
}

void MapFixture::TearDown() {
    m_maps.reset();
    DesktopFixture::TearDown();
}

void MapFixture::showTestPage(const QString& name, const QString& body) {
    m_dir->writeLines(name, {"<!DOCTYPE html><html><body>", body, "</body></html>"});
    PositionMapWindow& window = m_maps->positionMap();
    window.show();
    ASSERT_TRUE(loadAndWait(*window.browser(), m_dir->file(name)));
}

} // namespace tplus::desktop::test
