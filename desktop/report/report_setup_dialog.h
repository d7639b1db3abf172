#pragma once

#include "report_output.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QRadioButton;
class QSpinBox;

namespace tplus::desktop {

// "Opciones de Salida": copies, collation, duplex, the destination
// (preview, printer or a file in one of the file formats), and the buttons
// of the printer set-up and the preview set-up.
class ReportSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit ReportSetupDialog(QWidget* parent = nullptr);

    void setChoice(const ReportOutputChoice& choice);
    ReportOutputChoice choice() const;

    // Run by "Printer Setup..."; the dialog then takes the copies, collation
    // and duplex the printer came back with.
    void setPrinterSetup(std::function<ReportOutputChoice(const ReportOutputChoice&)> setup) {
        m_printerSetup = std::move(setup);
    }

    QRadioButton* destination(ReportDestination destination) const;
    QComboBox* fileFormat() const { return m_fileFormat; }
    QSpinBox* copies() const { return m_copies; }

private:
    void setUpPreview();
    void setUpPrinter();
    void updateEnabled();

    QSpinBox* m_copies = nullptr;
    QCheckBox* m_collate = nullptr;
    QCheckBox* m_duplex = nullptr;
    QRadioButton* m_preview = nullptr;
    QRadioButton* m_printer = nullptr;
    QRadioButton* m_file = nullptr;
    QComboBox* m_fileFormat = nullptr;
    int m_previewZoom = 100;
    std::function<ReportOutputChoice(const ReportOutputChoice&)> m_printerSetup;
};

} // namespace tplus::desktop
