#pragma once

#include <QFileIconProvider>
#include <QSortFilterProxyModel>
#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

namespace tplus::desktop {

// Icons and type names from the file name alone. Qt's own provider reads a
// file whose name says nothing (t+.mdb-wal, t+.mdb-shm) to tell its type;
// closing that descriptor drops every POSIX lock the process holds on the
// file, SQLite's among them, and the next program to open the database then
// resets its shared memory under us.
class NameOnlyIconProvider : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;
};

// Hides the databases of the aliases and every SQLite companion file
// (-wal, -shm, -journal) from a file dialog: nothing to pick there.
class HideDatabaseFiles : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit HideDatabaseFiles(QObject* parent = nullptr);

    static bool isDatabaseFile(const QString& path, const QStringList& databases);

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override;

private:
    QStringList m_databases; // absolute paths of the aliases' SQLite files
};

// A file dialog of ours: Qt's own dialog (never a platform one, which would
// read the folder in our process by its own rules), the name-only provider,
// the database files hidden. filter is a pair list such as "ficheros csv|*.csv".
QFileDialog* createFileDialog(QWidget* parent, const QString& filter, const QString& folder,
                              bool save);

// Where the next file dialog starts: the folder of the last file chosen in
// this run, else the user's home; never the program directory unless the
// operator went there last.
QString lastFileDialogFolder();
void rememberFileDialogChoice(const QString& path);

} // namespace tplus::desktop
