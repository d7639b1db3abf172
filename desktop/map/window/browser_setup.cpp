#include "browser_setup.h"

#include "chart_scheme_handler.h"

#include <QCoreApplication>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlScheme>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace tplus::desktop {

void prepareBrowserEngine() {
#ifndef _WIN32
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (QWebEngineUrlScheme::schemeByName(kChartScheme).name().isEmpty()) {
        QWebEngineUrlScheme scheme(kChartScheme);
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
        scheme.setFlags(QWebEngineUrlScheme::SecureScheme |
                        QWebEngineUrlScheme::LocalAccessAllowed | QWebEngineUrlScheme::CorsEnabled);
        QWebEngineUrlScheme::registerScheme(scheme);
    }
}

void prepareBrowserProfile(QWebEngineProfile* profile) {
    if (!profile)
        profile = QWebEngineProfile::defaultProfile();
    QWebEngineSettings* settings = profile->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    if (!profile->urlSchemeHandler(kChartScheme))
        profile->installUrlSchemeHandler(kChartScheme, new ChartSchemeHandler(profile));
}

} // namespace tplus::desktop
