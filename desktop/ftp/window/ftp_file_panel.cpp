#include "ftp_file_panel.h"

#include "ftp_import.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tplus::desktop {

FtpFilePanel::FtpFilePanel(FtpImport& import, QWidget* parent) : QFrame(parent), m_import(import) {
    setObjectName(QStringLiteral("FtpFilePanel"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);

    m_caption = new QLabel(this);
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);
    m_files = new QComboBox(this);
    m_files->setEditable(true);
    m_files->setInsertPolicy(QComboBox::NoInsert);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_caption);
    layout->addWidget(m_files);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this,
            [this] { m_import.fetchAndImport(m_files->currentText()); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_import.cancel(); });
    connect(&m_import, &FtpImport::changed, this, &FtpFilePanel::follow);
    follow();
}

void FtpFilePanel::follow() {
    const FtpFilePanelState& state = m_import.panel();
    m_caption->setText(state.caption);
    QStringList shown;
    for (int i = 0; i < m_files->count(); ++i)
        shown << m_files->itemText(i);
    if (shown != state.names) {
        m_files->clear();
        m_files->addItems(state.names);
    }
    m_files->setEditText(state.fileName);
    const bool wasVisible = isVisible();
    setVisible(state.visible);
    if (state.visible && !wasVisible)
        raise();
    // "Please wait..." shows before the download holds the panel.
    if (state.visible)
        repaint();
}

} // namespace tplus::desktop
