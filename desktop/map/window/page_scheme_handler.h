#pragma once

#include <QWebEngineUrlSchemeHandler>

namespace tplus::desktop {

// Answers "tpluspage://home/NAME" with the file of the program directory
// that pageFileFor() allows; anything else is refused.
class PageSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override;
};

} // namespace tplus::desktop
