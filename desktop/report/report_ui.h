#pragma once

#include "report_content.h"
#include "report_output.h"

#include <optional>

namespace tplus::desktop {

// The report system's windows, behind one interface so that tests can
// answer them: the set-up dialog, the preview, the printer and the status
// window.
class ReportUi {
public:
    virtual ~ReportUi() = default;
    // "Opciones de Salida"; empty when cancelled.
    virtual std::optional<ReportOutputChoice> chooseOutput() = 0;
    // "Vista Preliminar", until the operator closes it.
    virtual void preview(const ReportContent& content, const ReportOutputChoice& choice) = 0;
    // To the printer chosen in the set-up. Throws ReportError when it cannot.
    virtual void print(const ReportContent& content, const ReportOutputChoice& choice) = 0;
    // "Informe Patrulla" with a status text; shown until closeStatus().
    virtual void showStatus(const QString& text) = 0;
    virtual void closeStatus() = 0;
};

} // namespace tplus::desktop
