#include "about_box.h"

#include "logo_picture.h"

#include <QLabel>
#include <QPushButton>

namespace tplus::desktop {

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About..."));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(false);
    setFixedSize(298, 213);

    auto* picture = new QLabel(this);
    picture->setPixmap(kelvaronLogo(QSize(102, 50)));
    picture->setGeometry(16, 16, 102, 50);

    auto* product = new QLabel(QString::fromLatin1(kProductNameText), this);
    product->setGeometry(16, 88, 266, 20);
    auto* version = new QLabel(QString::fromLatin1(kVersionText), this);
    version->setGeometry(16, 116, 266, 20);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    ok->setGeometry(111, 168, 75, 25);
    connect(ok, &QPushButton::clicked, this, &QWidget::hide);
}

} // namespace tplus::desktop
