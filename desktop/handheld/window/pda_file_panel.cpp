#include "pda_file_panel.h"

#include "pda_patrol_import.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

namespace tplus::desktop {

PdaFilePanel::PdaFilePanel(PdaPatrolImport& import, QWidget* parent)
    : QFrame(parent), m_import(import) {
    setObjectName(QStringLiteral("pdaFilePanel"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    resize(260, 120);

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
    // Shown at the start ("tarvolin i") before the window has its size.
    if (parent)
        parent->installEventFilter(this);
    refresh();
}

bool PdaFilePanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && !isHidden())
        placeInTheMiddle();
    return QFrame::eventFilter(watched, event);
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
    if (m_import.panelVisible())
        placeInTheMiddle();
    setVisible(m_import.panelVisible());
    if (isVisible())
        raise();
}

void PdaFilePanel::placeInTheMiddle() {
    const QWidget* parent = parentWidget();
    if (!parent)
        return;
    // Placed when shown, not when made: the window is laid out by then.
    // A window smaller than the panel keeps its caption in view.
    const QRect area = parent->rect();
    QRect placed(QPoint(0, 0), size());
    placed.moveCenter(area.center());
    placed.moveLeft(std::max(area.left(), placed.left()));
    placed.moveTop(std::max(area.top(), placed.top()));
    setGeometry(placed);
}

} // namespace tplus::desktop
