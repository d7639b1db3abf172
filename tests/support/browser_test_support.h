#pragma once

#include "screenshots.h"

#include "desktop_fixture.h"
#include "map_windows.h"

#include <QString>
#include <QVariant>

#include <memory>

class QWebEnginePage;
class QWebEngineView;
class QWidget;

namespace tplus::desktop::test {

// Runs a script in the page and waits for its result (invalid after 10 s).
QVariant evaluate(QWebEnginePage* page, const QString& script);
// Loads a file of the program directory as the pages are loaded, and waits
// until it has loaded; false when it did not.
bool loadAndWait(QWebEngineView& browser, const QString& path);
using tplus::test::keepScreenshot;

// A desktop fixture with the shipped pages in the program directory, the
// browser profile ready and the map windows on the controller.
class MapFixture : public DesktopFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // A page of our own in the program directory, shown in the map window.
    void showTestPage(const QString& name, const QString& body);

    std::unique_ptr<MapWindows> m_maps;
};

} // namespace tplus::desktop::test
