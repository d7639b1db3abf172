#include "ftp_import.h"

#include "alias.h"
#include "ansi_text_file.h"
#include "belquist_launch.h"
#include "io_error.h"
#include "patrol_import.h"
#include "patrol_import_commands.h"
#include "plain_file_name.h"
#include "problem_sink.h"
#include "program_directory.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryFile>

Q_DECLARE_LOGGING_CATEGORY(lcImport)

namespace tplus::desktop {

namespace {

void writeDown(const QString& text) {
    reportProblem(lcImport(), QStringLiteral("Import from FTP: ") + text);
}

} // namespace

FtpImport::FtpImport(MainController& controller, Dialogs& dialogs, FtpClient& client,
                     QObject* parent)
    : QObject(parent), m_controller(controller), m_dialogs(dialogs), m_client(client) {}

FtpImport::~FtpImport() {
    m_client.close();
}

void FtpImport::importFromFtp() {
    const OperatingMode mode = m_controller.mode();
    const char* question =
        mode == OperatingMode::Fixed ? kAddToDatabaseQuestion : kFtpReplaceQuestion;
    if (!m_dialogs.confirm(QString::fromLatin1(question)))
        return;
    m_commandMode = mode;
    try {
        listServer();
    } catch (const FtpCancelled&) {
        endWithout(QString());
    } catch (const std::exception& error) {
        const QString reason = errorText(error);
        writeDown(reason);
        endWithout(QString::fromLatin1(kFtpMisconfigured) + QLatin1Char('\n') + reason +
                   QLatin1Char(' ') +
                   nothingImportedText(m_commandMode == OperatingMode::LiftAndShift));
    }
}

void FtpImport::listServer() {
    const FtpSettings settings = readFtpSettings(m_controller.session().fixed());
    m_controller.beginFtpImport();
    QStringList names;
    runInBackground(QStringLiteral("Listing the FTP server %1").arg(settings.server), m_display,
                    [&](const TransferControl& control) {
                        m_client.open(settings, control);
                        names =
                            m_client.listNames(QString::fromLatin1(kPatrolFileWildcard), control);
                    });
    QStringList plain;
    QStringList refused;
    for (const QString& name : names)
        (isPlainFileName(name) ? plain : refused) << name;
    for (const QString& name : refused)
        writeDown(notPlainFileNameText(name));
    const QStringList missing = m_client.namesNotOnServer();
    for (const QString& name : missing)
        writeDown(QStringLiteral("\"%1\" is listed, but the server has no such file")
                      .arg(printableFileName(name)));
    refused += missing;
    if (plain.isEmpty())
        throw FtpError(QStringLiteral("The FTP server %1 lists no %2 file.")
                           .arg(settings.server, QString::fromLatin1(kPatrolFileWildcard)));
    m_panel.names = plain;
    m_panel.fileName = plain.constFirst();
    m_panel.caption = QString::fromLatin1(kSelectFileCaption);
    m_panel.visible = true;
    emit changed();
    if (!refused.isEmpty()) {
        QStringList shown;
        for (const QString& name : refused)
            shown << printableFileName(name);
        m_dialogs.notice(QStringLiteral("Names on the FTP server that are not plain file names, "
                                        "or not files the server has, were left out of the "
                                        "list:\n%1")
                             .arg(shown.join(QLatin1Char('\n'))));
    }
}

void FtpImport::fetchAndImport(const QString& fileName) {
    if (!m_panel.visible)
        return;
    m_panel.caption = QString::fromLatin1(kPleaseWaitCaption);
    m_panel.fileName = fileName;
    emit changed();
    if (!isPlainFileName(fileName)) {
        // The panel stays for a corrected name.
        m_panel.caption = QString::fromLatin1(kSelectFileCaption);
        emit changed();
        m_dialogs.notice(notPlainFileNameText(fileName));
        return;
    }
    QString path;
    try {
        path = download(fileName);
    } catch (const FtpCancelled&) {
        endWithout(QString());
        return;
    } catch (const std::exception& error) {
        endWithout(QStringLiteral("Cannot download \"%1\" from the FTP server.\n%2 %3")
                       .arg(fileName, errorText(error),
                            nothingImportedText(m_commandMode == OperatingMode::LiftAndShift)));
        return;
    }
    importDownloaded(fileName, path);
}

QString FtpImport::download(const QString& name) {
    const QString folder = programPath(QString::fromLatin1(kFtpDownloadFolder));
    if (!QDir().mkpath(folder))
        throw IoError(cannotCreateFileText(folder, QStringLiteral("The folder cannot be made")));
    QTemporaryFile part(folder + QStringLiteral("/.download-XXXXXX.part"));
    if (!part.open())
        throw IoError(cannotCreateFileText(part.fileTemplate(), part.errorString()));
    runInBackground(
        QStringLiteral("Downloading %1").arg(name), m_display,
        [&](const TransferControl& control) { m_client.download(name, part, control); });
    if (!part.flush())
        throw IoError(cannotCreateFileText(part.fileName(), part.errorString()));
    part.close();

    // Only a complete copy gets the name; one left by an earlier run is replaced.
    const QString target = folder + QLatin1Char('/') + name;
    refuseUnsafeWriteTarget(target);
    if (QFile::exists(target) && !QFile::remove(target))
        throw IoError(
            cannotCreateFileText(target, QStringLiteral("An older copy cannot be removed")));
    part.setAutoRemove(false);
    if (!QFile::rename(part.fileName(), target)) {
        QFile::remove(part.fileName());
        throw IoError(
            cannotCreateFileText(target, QStringLiteral("The download cannot be renamed")));
    }
    return target;
}

void FtpImport::importDownloaded(const QString& name, const QString& path) {
    const ModeProperties properties = modeProperties(m_commandMode);
    QStringList lines;
    try {
        lines = readPatrolFile(path);
    } catch (const IoError& error) {
        QFile::remove(path);
        endWithout(error.text() + QLatin1Char(' ') +
                   nothingImportedText(m_commandMode == OperatingMode::LiftAndShift));
        return;
    }
    PatrolImportReport report;
    try {
        db::Connection& database = m_controller.session().connection(properties.alias);
        // Replaced in the import's own transaction, after a copy into backups/.
        report = importPatrolFileLines(m_dialogs, database, lines, name,
                                       m_commandMode == OperatingMode::LiftAndShift);
    } catch (const OperationError& error) {
        // It says what stopped the import and that nothing of the file stayed.
        QFile::remove(path);
        endWithout(error.text());
        return;
    } catch (const std::exception& error) {
        // The import is one transaction: nothing of the file stays.
        QFile::remove(path);
        endWithout(QStringLiteral("The import of \"%1\" stopped: %2").arg(name, errorText(error)));
        return;
    }
    closePanel();
    if (!QFile::remove(path))
        writeDown(QStringLiteral("the downloaded copy \"%1\" could not be deleted").arg(path));
    m_controller.endFtpImport();
    launchBelquist(QString::fromLatin1(db::kFixedAlias));
    m_dialogs.notice(patrolImportSummary(report));
}

void FtpImport::cancel() {
    endWithout(QString());
}

void FtpImport::closePanel() {
    m_client.close();
    m_panel.visible = false;
    m_panel.caption = QString::fromLatin1(kSelectFileCaption);
    emit changed();
}

// Nothing was imported: the list shows the data as it still is.
void FtpImport::endWithout(const QString& message) {
    closePanel();
    m_controller.refillAllTarvolin();
    if (!message.isEmpty())
        m_dialogs.notice(message);
}

} // namespace tplus::desktop
