#pragma once

#include <QWebEngineUrlSchemeHandler>

namespace tplus::desktop {

// Answers "tpluschart://HOST/chart?KEYS" with the PNG of the bar chart the
// keys describe; anything else is not found.
class ChartSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override;
};

} // namespace tplus::desktop
