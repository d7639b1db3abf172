#pragma once

#include "connection.h"
#include "dialogs.h"
#include "logger_edit_store.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace tplus::desktop {

// The five boxes of the editor, as typed.
struct LoggerBoxes {
    QString serial;    // nserie, at most 8 characters
    QString reference; // referencia_gis, "Comment:"
    QString latitude;  // coordy
    QString longitude; // coordx
    QString location;  // ubicacion
};

// The logic of the logger editor on the fixed database: list the loggers,
// load one, save, add or delete it. A change of serial or reference carries
// the logger's readings along; a removal removes them. Errors end the
// operation with a db::DatabaseError or OperationError that says what failed.
class LoggerEditor {
public:
    enum class Panel { Hidden, Existing, New };

    static constexpr int kSerialLimit = 8;
    static constexpr int kTextLimit = 20;

    // dialogs, when given, tell the operator that a server database is not
    // copied before a removal.
    explicit LoggerEditor(db::Connection& fixedDb, Dialogs* dialogs = nullptr);

    // Called after every change so that the main window refills its list.
    void setChangedHandler(std::function<void()> handler) { m_changed = std::move(handler); }

    static QString promptText();

    // The radio button "Tarvolin": hides the panel and reloads the list.
    void showList();
    bool listShown() const { return m_listShown; }
    // Every reference, in alphabetical order regardless of case.
    const QStringList& loggerList() const { return m_list; }

    // A logger picked in the list: its record becomes the one edited.
    LoggerBoxes select(const QString& reference);
    // "New": an empty record to be added.
    LoggerBoxes startNew();
    void save(const LoggerBoxes& boxes);
    void add(const LoggerBoxes& boxes);
    // Copies the database into backups/ first: there is no question before it.
    void remove();
    void cancel();

    Panel panel() const { return m_panel; }
    QString oldReference() const { return m_oldReference; }

private:
    void afterChange();
    // The boxes as they are stored; throws OperationError before anything
    // is written when a coordinate is not a number or the serial is taken.
    LoggerBoxes checkedBoxes(const LoggerBoxes& boxes, const QVariant& serial);

    db::Connection& m_db;
    db::LoggerEditStore m_store;
    Dialogs* m_dialogs = nullptr;
    std::function<void()> m_changed;
    QStringList m_list;
    bool m_listShown = false;
    Panel m_panel = Panel::Hidden;
    QString m_oldReference;
    QVariant m_key; // row key n of the record being edited
};

} // namespace tplus::desktop
