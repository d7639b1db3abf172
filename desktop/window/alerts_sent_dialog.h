#pragma once

#include "alert_list_model.h"
#include "connection.h"

#include <QDialog>

class QTableView;

namespace tplus::desktop {

// "Alerts sent": the leak alerts that went out, newest first, with time,
// logger and where each went; "Refresh" reads them again.
class AlertsSentDialog : public QDialog {
    Q_OBJECT
public:
    AlertsSentDialog(db::Connection& database, QWidget* parent = nullptr);

    void refresh();
    const AlertListModel& model() const { return m_model; }

private:
    db::Connection& m_database;
    AlertListModel m_model;
    QTableView* m_table = nullptr;
};

} // namespace tplus::desktop
