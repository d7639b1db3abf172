#include "pda_file_panel.h"

#include "pda_patrol_import.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

namespace tplus::desktop {

PdaFilePanel::PdaFilePanel(PdaPatrolImport& import, QWidget* parent)
    : QFrame(parent), m_import(import) {
    setObjectName(QStringLiteral("pdaFilePanel"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    const QSize size(260, 120);
    if (parent)
        setGeometry(QRect(
            QPoint((parent->width() - size.width()) / 2, (parent->height() - size.height()) / 2),
            size));
    else
        resize(size);

    auto* caption = new QLabel(QStringLiteral("Select File"), this);
    caption->setGeometry(16, 10, 228, 20);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    m_files = new QComboBox(this);
    m_files->setObjectName(QStringLiteral("pdaFileList"));
    m_files->setGeometry(16, 36, 228, 26);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("pdaFileOk"));
    m_ok->setGeometry(40, 78, 80, 28);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("pdaFileCancel"));
    m_cancel->setGeometry(140, 78, 80, 28);

    connect(m_files, &QComboBox::currentTextChanged, this,
            [this](const QString& name) { m_import.choose(name); });
    connect(m_ok, &QPushButton::clicked, this, [this] { m_import.acceptPanel(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_import.cancelPanel(); });
    connect(&m_import, &PdaPatrolImport::changed, this, &PdaFilePanel::refresh);
    refresh();
}

void PdaFilePanel::refresh() {
    {
        const QSignalBlocker block(m_files);
        QStringList shown;
        for (int i = 0; i < m_files->count(); ++i)
            shown << m_files->itemText(i);
        if (shown != m_import.fileNames()) {
            m_files->clear();
            m_files->addItems(m_import.fileNames());
        }
        m_files->setCurrentIndex(m_files->findText(m_import.chosenName()));
    }
    setVisible(m_import.panelVisible());
    if (isVisible())
        raise();
}

} // namespace tplus::desktop
