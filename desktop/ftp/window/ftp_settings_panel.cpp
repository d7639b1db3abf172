#include "ftp_settings_panel.h"

#include "io_error.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tplus::desktop {

FtpSettingsPanel::FtpSettingsPanel(FtpSettingsQuery& query, QWidget* parent)
    : QFrame(parent), m_query(query) {
    setObjectName(QStringLiteral("FtpSettingsPanel"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);

    m_server = new QLineEdit(this);
    m_user = new QLineEdit(this);
    m_password = new QLineEdit(this);
    m_password->setEchoMode(QLineEdit::Password);
    // No validator: it would drop keys without a word ("-1" became "1");
    // Save says what is wrong instead.
    m_port = new QLineEdit(this);
    m_passive = new QCheckBox(QStringLiteral("Pasive Mode"), this);
    m_save = new QPushButton(QStringLiteral("Save"), this);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Server Address:"), m_server);
    fields->addRow(QStringLiteral("User:"), m_user);
    fields->addRow(QStringLiteral("Password:"), m_password);
    fields->addRow(QStringLiteral("Port:"), m_port);
    fields->addRow(QString(), m_passive);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(m_save, &QPushButton::clicked, this, &FtpSettingsPanel::save);
    connect(m_cancel, &QPushButton::clicked, this, &FtpSettingsPanel::cancel);
    hide();
}

void FtpSettingsPanel::open() {
    const FtpSettings& s = m_query.values();
    m_server->setText(s.server);
    m_user->setText(s.user);
    m_password->setText(s.pass);
    m_port->setText(QString::number(s.port));
    m_passive->setChecked(s.passive);
    show();
    raise();
    m_server->setFocus();
}

FtpSettings FtpSettingsPanel::typed() const {
    FtpSettings s;
    s.server = m_server->text();
    s.user = m_user->text();
    s.pass = m_password->text();
    s.port = m_port->text().trimmed().toInt();
    s.passive = m_passive->isChecked();
    return s;
}

QString FtpSettingsPanel::portProblem() const {
    bool number = false;
    const int port = m_port->text().trimmed().toInt(&number);
    if (number && port >= 1 && port <= 65535)
        return QString();
    return QStringLiteral("The port must be 1 to 65535: \"%1\" is not. The settings were not "
                          "saved.")
        .arg(m_port->text());
}

void FtpSettingsPanel::save() {
    // A port out of range is not written; the panel stays for a correction.
    const QString problem = portProblem();
    if (!problem.isEmpty()) {
        m_port->setFocus();
        m_port->selectAll();
        throw OperationError(problem);
    }
    m_query.save(typed());
    hide();
}

void FtpSettingsPanel::cancel() {
    if (portProblem().isEmpty())
        m_query.hold(typed());
    hide();
}

} // namespace tplus::desktop
