#pragma once

#include <QDialog>

namespace tplus::desktop {

// "About...": product name and version; shown without being modal, "OK"
// hides it again.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);
};

inline const char* const kProductNameText = "Product Name : Kelvaron";
inline const char* const kVersionText = "Version: 3.0.1";

} // namespace tplus::desktop
