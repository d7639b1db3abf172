#include "browser_setup.h"

#include "chart_scheme_handler.h"
#include "page_files.h"
#include "page_request_guard.h"
#include "page_scheme_handler.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QVariant>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlScheme>

#ifndef _WIN32
#include <unistd.h>
#endif

Q_LOGGING_CATEGORY(lcBrowser, "desktop.browser", QtWarningMsg)

namespace tplus::desktop {

namespace {

// Neither scheme may reach local files: they serve only what their
// handlers allow.
void registerScheme(const char* name) {
    if (!QWebEngineUrlScheme::schemeByName(name).name().isEmpty())
        return;
    QWebEngineUrlScheme scheme(name);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

} // namespace

void prepareBrowserEngine() {
#ifndef _WIN32
    // The browser refuses to start as root with its sandbox.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    registerScheme(kChartScheme);
    registerScheme(kPageScheme);
}

void prepareBrowserProfile(QWebEngineProfile* profile) {
    if (!profile)
        profile = QWebEngineProfile::defaultProfile();
#ifndef _WIN32
    // Without its sandbox a page runs with every right of root: said once,
    // when the browser is about to be used.
    static bool told = false;
    if (!told && geteuid() == 0 && qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qCWarning(lcBrowser).noquote() << QString::fromLatin1(kRootSandboxNotice);
    told = true;
#endif
    QWebEngineSettings* settings = profile->settings();
    // The pages come through our page scheme; no page reads a local file
    // itself, and the guard lets only the map's tile images leave.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    if (!profile->urlSchemeHandler(kChartScheme))
        profile->installUrlSchemeHandler(kChartScheme, new ChartSchemeHandler(profile));
    if (!profile->urlSchemeHandler(kPageScheme))
        profile->installUrlSchemeHandler(kPageScheme, new PageSchemeHandler(profile));
    if (!profile->property("tplusPageGuard").toBool()) {
        profile->setUrlRequestInterceptor(new PageRequestGuard(profile));
        profile->setProperty("tplusPageGuard", true);
    }
}

} // namespace tplus::desktop
