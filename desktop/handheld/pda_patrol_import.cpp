#include "pda_patrol_import.h"

#include "alias.h"
#include "belquist_launch.h"
#include "database_session.h"
#include "device_path.h"
#include "main_controller.h"
#include "patrol_import.h"
#include "patrol_import_commands.h"
#include "program_directory.h"

#include <QDir>

namespace tplus::desktop {

PdaPatrolImport::PdaPatrolImport(DatabaseSession& session, Dialogs& dialogs, DeviceLink& link,
                                 ImportCommandHooks hooks, QObject* parent)
    : QObject(parent), m_session(session), m_dialogs(dialogs), m_link(link),
      m_hooks(std::move(hooks)) {}

void PdaPatrolImport::importAddingToDatabase() {
    if (!m_dialogs.confirm(QString::fromLatin1(kAddToDatabaseQuestion)))
        return;
    m_targetAlias = m_session.workingAlias();
    m_emptyBeforeImport = false;
    CargardesdePDA();
}

void PdaPatrolImport::importReplacingDatabase() {
    if (!m_dialogs.confirm(QString::fromLatin1(kLoseAllDataQuestion)))
        return;
    m_targetAlias = m_session.workingAlias();
    m_emptyBeforeImport = false;
    // The handheld first: without a file to load, nothing is emptied.
    if (!listDeviceFiles())
        return;
    m_emptyBeforeImport = m_dialogs.confirm(QString::fromLatin1(kEmptyDatabaseQuestion));
    showPanel();
}

bool PdaPatrolImport::listDeviceFiles() {
    m_fileNames.clear();
    m_chosen.clear();
    m_panelVisible = false;
    emit changed();

    DeviceFileSearch search;
    search.directory = QString::fromLatin1(kDeviceExportFolder);
    search.filter = QStringLiteral("*.csv");
    search.timeOut = kPdaSearchTimeOutMs;
    const std::optional<QList<DeviceFileInfo>> found = m_link.find(search);
    if (!found) {
        m_dialogs.notice(QString::fromLatin1(kPdaNotConnectedNotice) +
                         QStringLiteral("\nThe handheld did not answer within %1 s. %2")
                             .arg(kPdaSearchTimeOutMs / 1000.0)
                             .arg(nothingImported()));
        return false;
    }
    for (const DeviceFileInfo& file : *found)
        if (!(file.attributes & DeviceAttribute::Directory))
            m_fileNames.append(file.fileName);
    emit changed();
    return !m_fileNames.isEmpty();
}

bool PdaPatrolImport::showPanel() {
    if (m_fileNames.isEmpty())
        return false;
    m_chosen = m_fileNames.constFirst();
    m_panelVisible = true;
    emit changed();
    return true;
}

void PdaPatrolImport::choose(const QString& name) {
    m_chosen = name;
}

void PdaPatrolImport::cancelPanel() {
    m_panelVisible = false;
    m_emptyBeforeImport = false;
    emit changed();
}

void PdaPatrolImport::acceptPanel() {
    QDir::setCurrent(programDirectory());
    const QString name = m_chosen;
    if (!isPlainFileName(name)) {
        m_dialogs.notice(QStringLiteral("The PDA file name \"%1\" is not a plain file name; "
                                        "nothing was copied")
                             .arg(name));
        return;
    }
    const QString folder = programPath(QString::fromLatin1(kPatrolFolder));
    QDir().mkpath(folder);
    const QString localPath = folder + QLatin1Char('/') + name;
    DeviceFileCopy copy;
    copy.operation = CopyOperation::coCopyCEToDesktop;
    copy.sourceFilename = QString::fromLatin1(kDeviceExportFolder) + QLatin1Char('\\') + name;
    copy.targetFilename = localPath;
    copy.timeOut = kPdaCopyTimeOutMs;
    if (!m_link.copy(copy)) {
        m_dialogs.notice(QString::fromLatin1(kTransferErrorNotice) + QLatin1Char('\n') +
                         m_link.lastCopyFailure() + QLatin1Char(' ') + nothingImported());
        return;
    }
    m_dialogs.notice(QString::fromLatin1(kTransferSuccessfulNotice));
    m_panelVisible = false;
    emit changed();
    importCopy(localPath);
}

QString PdaPatrolImport::nothingImported() const {
    const QString alias = m_targetAlias.isEmpty() ? m_session.workingAlias() : m_targetAlias;
    return nothingImportedText(alias != QLatin1String(db::kFixedAlias));
}

void PdaPatrolImport::importCopy(const QString& localPath) {
    const QString alias = m_targetAlias.isEmpty() ? m_session.workingAlias() : m_targetAlias;
    db::Connection& database = m_session.connection(alias);
    const auto refill = [this] {
        if (m_hooks.refillList)
            m_hooks.refillList();
    };
    PatrolImportReport report;
    try {
        // Read before anything is emptied: an unreadable copy keeps the data.
        const QStringList lines = readPatrolFile(localPath);
        // Emptied in the import's own transaction: a failed import keeps the data.
        report = importPatrolFileLines(m_dialogs, database, lines, localPath,
                                       std::exchange(m_emptyBeforeImport, false));
    } catch (...) {
        refill();
        throw;
    }
    refill();
    const QString belquistAlias = QString::fromLatin1(db::kFixedAlias);
    if (m_hooks.launchBelquist)
        m_hooks.launchBelquist(belquistAlias);
    else
        launchBelquist(belquistAlias);
    m_dialogs.notice(patrolImportSummary(report));
}

} // namespace tplus::desktop

namespace tplus::desktop {

std::unique_ptr<PdaPatrolImport> makePdaPatrolImport(MainController& controller, Dialogs& dialogs,
                                                     DeviceLink& link) {
    ImportCommandHooks hooks;
    hooks.refillList = [&controller] { controller.refillAllTarvolin(); };
    auto import =
        std::make_unique<PdaPatrolImport>(controller.session(), dialogs, link, std::move(hooks));
    PdaPatrolImport* command = import.get();
    controller.setLiftAndShiftPdaImport([command] { command->importReplacingDatabase(); });
    return import;
}

} // namespace tplus::desktop
