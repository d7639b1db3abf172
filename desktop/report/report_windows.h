#pragma once

#include "report_status_window.h"
#include "report_ui.h"

#include <QPrinter>

namespace tplus::desktop {

// The report system's windows as the operator sees them: the set-up dialog
// "Opciones de Salida", the preview "Vista Preliminar", the system's printer
// set-up and the status window "Informe Patrulla". The printer and the last
// choice are kept for the next report of the run.
class ReportWindows : public ReportUi {
public:
    explicit ReportWindows(QWidget* parent = nullptr);

    std::optional<ReportOutputChoice> chooseOutput() override;
    void preview(const ReportContent& content, const ReportOutputChoice& choice) override;
    void print(const ReportContent& content, const ReportOutputChoice& choice) override;
    void showStatus(const QString& text) override;
    void closeStatus() override;

    QPrinter& printer() { return m_printer; }
    ReportStatusWindow& statusWindow() { return m_status; }

private:
    void applyToPrinter(const ReportOutputChoice& choice);
    ReportOutputChoice setUpPrinter(const ReportOutputChoice& choice);

    QWidget* m_parent;
    QPrinter m_printer;
    ReportStatusWindow m_status;
    ReportOutputChoice m_last;
};

} // namespace tplus::desktop
