#include "report_setup_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tplus::desktop {

ReportSetupDialog::ReportSetupDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromLatin1(kReportSetupTitle));
    setObjectName(QStringLiteral("ReportSetupDialog"));

    auto* destinations = new QGroupBox(QStringLiteral("Destination"), this);
    m_preview = new QRadioButton(QStringLiteral("Preview"), destinations);
    m_printer = new QRadioButton(QStringLiteral("Printer"), destinations);
    m_file = new QRadioButton(QStringLiteral("File"), destinations);
    m_fileFormat = new QComboBox(destinations);
    m_fileFormat->setObjectName(QStringLiteral("fileFormat"));
    for (ReportFileFormat format : {ReportFileFormat::Text, ReportFileFormat::Pdf})
        m_fileFormat->addItem(QString::fromLatin1(fileFormatInfo(format).description),
                              static_cast<int>(format));
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_file);
    fileRow->addWidget(m_fileFormat, 1);
    auto* destinationLayout = new QVBoxLayout(destinations);
    destinationLayout->addWidget(m_preview);
    destinationLayout->addWidget(m_printer);
    destinationLayout->addLayout(fileRow);

    auto* copiesBox = new QGroupBox(QStringLiteral("Copies"), this);
    m_copies = new QSpinBox(copiesBox);
    m_copies->setObjectName(QStringLiteral("copies"));
    m_copies->setRange(1, 999);
    m_collate = new QCheckBox(QStringLiteral("Collate"), copiesBox);
    m_duplex = new QCheckBox(QStringLiteral("Duplex"), copiesBox);
    auto* copiesLayout = new QFormLayout(copiesBox);
    copiesLayout->addRow(QStringLiteral("Number of copies:"), m_copies);
    copiesLayout->addRow(m_collate);
    copiesLayout->addRow(m_duplex);

    auto* printerSetup = new QPushButton(QStringLiteral("Printer Setup..."), this);
    auto* previewSetup = new QPushButton(QStringLiteral("Preview Setup..."), this);
    auto* setupRow = new QHBoxLayout;
    setupRow->addWidget(printerSetup);
    setupRow->addWidget(previewSetup);
    setupRow->addStretch(1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(destinations);
    layout->addWidget(copiesBox);
    layout->addLayout(setupRow);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(printerSetup, &QPushButton::clicked, this, &ReportSetupDialog::setUpPrinter);
    connect(previewSetup, &QPushButton::clicked, this, &ReportSetupDialog::setUpPreview);
    for (QRadioButton* radio : {m_preview, m_printer, m_file})
        connect(radio, &QRadioButton::toggled, this, &ReportSetupDialog::updateEnabled);
    setChoice(ReportOutputChoice());
}

QRadioButton* ReportSetupDialog::destination(ReportDestination destination) const {
    switch (destination) {
    case ReportDestination::Preview:
        return m_preview;
    case ReportDestination::Printer:
        return m_printer;
    case ReportDestination::File:
        return m_file;
    }
    return nullptr;
}

void ReportSetupDialog::setChoice(const ReportOutputChoice& choice) {
    destination(choice.destination)->setChecked(true);
    m_copies->setValue(choice.copies);
    m_collate->setChecked(choice.collate);
    m_duplex->setChecked(choice.duplex);
    m_fileFormat->setCurrentIndex(m_fileFormat->findData(static_cast<int>(choice.format)));
    m_previewZoom = choice.previewZoom;
    updateEnabled();
}

ReportOutputChoice ReportSetupDialog::choice() const {
    ReportOutputChoice choice;
    choice.destination = m_printer->isChecked() ? ReportDestination::Printer
                         : m_file->isChecked()  ? ReportDestination::File
                                                : ReportDestination::Preview;
    choice.copies = m_copies->value();
    choice.collate = m_collate->isChecked();
    choice.duplex = m_duplex->isChecked();
    choice.format = static_cast<ReportFileFormat>(m_fileFormat->currentData().toInt());
    choice.previewZoom = m_previewZoom;
    return choice;
}

void ReportSetupDialog::updateEnabled() {
    m_fileFormat->setEnabled(m_file->isChecked());
}

void ReportSetupDialog::setUpPrinter() {
    if (m_printerSetup)
        setChoice(m_printerSetup(choice()));
}

void ReportSetupDialog::setUpPreview() {
    bool ok = false;
    const int zoom =
        QInputDialog::getInt(this, QStringLiteral("Preview Setup"), QStringLiteral("Zoom (%):"),
                             m_previewZoom, 10, 400, 10, &ok);
    if (ok)
        m_previewZoom = zoom;
}

} // namespace tplus::desktop
