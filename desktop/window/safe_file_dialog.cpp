#include "safe_file_dialog.h"

#include "alias.h"
#include "file_filter.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QMimeDatabase>

namespace tplus::desktop {

namespace {

// For the run: each start begins in the user's home.
QString& lastFolder() {
    static QString folder;
    return folder;
}

QStringList aliasDatabaseFiles() {
    QStringList files;
    for (const char* alias : {db::kFixedAlias, db::kLiftAndShiftAlias}) {
        const QString file = db::resolveAlias(QString::fromLatin1(alias)).databaseFile();
        if (!file.isEmpty())
            files.append(QFileInfo(file).absoluteFilePath());
    }
    return files;
}

} // namespace

QIcon NameOnlyIconProvider::icon(const QFileInfo& info) const {
    if (info.isRoot())
        return icon(QAbstractFileIconProvider::Drive);
    return icon(info.isDir() ? QAbstractFileIconProvider::Folder : QAbstractFileIconProvider::File);
}

QString NameOnlyIconProvider::type(const QFileInfo& info) const {
    if (info.isDir())
        return QStringLiteral("Folder");
    const QList<QMimeType> byName = QMimeDatabase().mimeTypesForFileName(info.fileName());
    if (!byName.isEmpty())
        return byName.constFirst().comment();
    return info.suffix().isEmpty() ? QStringLiteral("File")
                                   : info.suffix().toUpper() + QStringLiteral(" File");
}

HideDatabaseFiles::HideDatabaseFiles(QObject* parent)
    : QSortFilterProxyModel(parent), m_databases(aliasDatabaseFiles()) {}

bool HideDatabaseFiles::isDatabaseFile(const QString& path, const QStringList& databases) {
    for (const char* companion : {"-wal", "-shm", "-journal"})
        if (path.endsWith(QLatin1String(companion)))
            return true;
    return databases.contains(QFileInfo(path).absoluteFilePath());
}

bool HideDatabaseFiles::filterAcceptsRow(int row, const QModelIndex& parent) const {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (!files)
        return true;
    const QModelIndex index = files->index(row, 0, parent);
    return files->isDir(index) || !isDatabaseFile(files->filePath(index), m_databases);
}

QFileDialog* createFileDialog(QWidget* parent, const QString& filter, const QString& folder,
                              bool save) {
    // The dialog lists its first folder as it is made, with Qt's provider:
    // the root, which holds no database, until ours is in place.
    auto* dialog = new QFileDialog(parent, QString(), QDir::rootPath(), qtFileFilter(filter));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // Shared and never deleted: the model's gatherer thread may still ask it
    // while the dialog goes away.
    static NameOnlyIconProvider* const provider = new NameOnlyIconProvider;
    dialog->setIconProvider(provider);
    dialog->setProxyModel(new HideDatabaseFiles(dialog));
    if (save) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        // The replace question is the program's own.
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog->setFileMode(QFileDialog::ExistingFile);
    }
    dialog->setDirectory(folder);
    return dialog;
}

QString lastFileDialogFolder() {
    const QString folder = lastFolder();
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return folder;
    return QDir::homePath();
}

void rememberFileDialogChoice(const QString& path) {
    if (path.isEmpty())
        return;
    lastFolder() = QFileInfo(path).absolutePath();
}

} // namespace tplus::desktop
