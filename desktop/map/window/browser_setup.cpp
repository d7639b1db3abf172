#include "browser_setup.h"

#include "chart_scheme_handler.h"
#include "page_files.h"
#include "page_request_guard.h"
#include "page_request_rule.h"
#include "page_scheme_handler.h"
#include "program_directory.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QVariant>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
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

// WebRTC's connections pass the request guard by: the pages' documents get
// no peer connection.
void withoutPeerConnections(QWebEngineProfile* profile) {
    const QString name = QStringLiteral("tplus-no-peer-connections");
    if (!profile->scripts()->find(name).isEmpty())
        return;
    QWebEngineScript script;
    script.setName(name);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    script.setSourceCode(QStringLiteral(
        "['RTCPeerConnection', 'webkitRTCPeerConnection', 'RTCDataChannel', 'RTCIceTransport',"
        " 'RTCRtpSender', 'RTCRtpReceiver'].forEach(function (n) {"
        " try { Object.defineProperty(window, n, { value: undefined, writable: false,"
        " configurable: false }); } catch (e) {} });"));
    profile->scripts()->insert(script);
}

// WebRTC's relays, and whatever else the engine opens itself, pass the request
// guard by: all but the page servers go to a proxy that leads nowhere, a
// closed port only root could open, loopback included. Read once: the engine
// takes its switches when it starts.
void throughAClosedProxy() {
    static bool set = false;
    if (set)
        return;
    set = true;
    const QStringList direct = pageDirectServers(
        loadPageSettings(tplus::programPath(QString::fromLatin1(kPageSettingsFileName))));
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    flags += " --proxy-server=http://127.0.0.1:1 --proxy-bypass-list=";
    flags +=
        (QStringList{QStringLiteral("<-loopback>")} + direct).join(QLatin1Char(';')).toLatin1();
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
}

} // namespace

void prepareBrowserEngine() {
#ifndef _WIN32
    // The browser refuses to start as root with its sandbox.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
    // WebRTC datagrams would pass the request guard by: none without a proxy.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--force-webrtc-ip-handling-policy")) {
        flags += " --force-webrtc-ip-handling-policy=disable_non_proxied_udp";
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    registerScheme(kChartScheme);
    registerScheme(kPageScheme);
}

void prepareBrowserProfile(QWebEngineProfile* profile) {
    throughAClosedProxy();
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
    withoutPeerConnections(profile);
    if (!profile->property("tplusPageGuard").toBool()) {
        profile->setUrlRequestInterceptor(new PageRequestGuard(profile));
        profile->setProperty("tplusPageGuard", true);
    }
}

} // namespace tplus::desktop
