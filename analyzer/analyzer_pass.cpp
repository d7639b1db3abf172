#include "analyzer_pass.h"

#include "fault_point.h"
#include "io_error.h"
#include "pause.h"
#include "problem_sink.h"
#include "program_directory.h"
#include "schema.h"
#include "transaction.h"
#include "transient_retry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>

#include <exception>

Q_LOGGING_CATEGORY(lcPass, "analyzer.pass", QtInfoMsg)

namespace tplus::analyzer {

namespace {

constexpr int kPauseAfterFile = 3000;

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// "t+" and its file or server, as the operator's messages name it.
QString databaseNamed(const db::Connection& connection) {
    return QStringLiteral("\"%1\" (%2)")
        .arg(connection.spec().alias, native(connection.spec().describe()));
}

} // namespace

QString passSummaryLine(const PassSummary& summary) {
    const auto counted = [](qsizetype n, const char* one, const char* many) {
        return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
    };
    QString line = QStringLiteral("%1: %2 stored, %3 rejected")
                       .arg(counted(summary.analysed.size(), "file", "files"),
                            counted(summary.readingsStored, "reading", "readings"),
                            counted(summary.rejected.size(), "file", "files"));
    // Else a file stored by an earlier pass reads as one that stored nothing.
    if (!summary.alreadyStored.isEmpty())
        line += QStringLiteral(", %1 already stored before, deleted")
                    .arg(counted(summary.alreadyStored.size(), "file", "files"));
    return line;
}

AnalyzerPass::AnalyzerPass(db::Connection& connection, AnalysisStep& step,
                           AnalyzerSettings settings)
    : m_connection(connection), m_step(step), m_settings(std::move(settings)),
      m_remove([](const QString& path) { return QFile::remove(path); }),
      m_group(connection, m_settings.groupFiles, m_settings.groupMilliseconds) {}

void AnalyzerPass::tellMessageList(const MessageFolder& folder) {
    if (m_observer.messageList)
        m_observer.messageList(folder.nameList());
}

void AnalyzerPass::tellChanges(const MessageFolder& folder, const MessageFolder::Changes& changes) {
    if (changes.relisted) {
        tellMessageList(folder);
        return;
    }
    // Arrivals first: a name that came and went in one turn ends up gone.
    if (m_observer.messageArrived)
        for (const QString& name : changes.arrived)
            m_observer.messageArrived(name);
    if (m_observer.messageGone)
        for (const QString& name : changes.gone)
            m_observer.messageGone(name);
}

void AnalyzerPass::problem(const QString& text, PassSummary& summary) {
    summary.problems << text;
    reportProblem(lcPass(), text);
}

void AnalyzerPass::reject(const QString& name, const QString& reason, PassSummary& summary) {
    const QString source = programPath(name);
    const QString folder = programPath(QString::fromLatin1(kRejectedFolder));
    QString target = folder + QLatin1Char('/') + name;
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = folder + QLatin1Char('/') + name + QLatin1Char('.') + QString::number(n);
    if (!QDir().mkpath(folder) || !QFile::rename(source, target)) {
        problem(QStringLiteral("Message file \"%1\" not analysed (%2) and could not be moved "
                               "into \"%3\"; it stays in place")
                    .arg(native(source), reason, native(folder)),
                summary);
        return;
    }
    summary.rejected << name;
    problem(QStringLiteral("Message file \"%1\" moved into \"%2\": %3")
                .arg(native(source), native(folder), reason),
            summary);
}

AnalysisOutcome AnalyzerPass::analyseAndStore(const MessageFile& message,
                                              const db::ProcessedFile& file) {
    db::Transaction transaction(m_connection);
    m_step.setPhoneNumber(message.phoneNumber);
    AnalysisOutcome outcome = m_step.analyse(message.text);
    if (m_ledger && outcome.analysedSomething())
        db::recordProcessed(m_connection, file, m_step.storageDay());
    transaction.commit();
    faultPoint("analyzer.committed"); // stored, its file not yet deleted
    return outcome;
}

void AnalyzerPass::deleteStoredFile(const QString& path, PassSummary& summary) {
    if (!m_remove(path))
        problem(QStringLiteral("Message file \"%1\" was analysed but cannot be deleted; it is "
                               "not stored again")
                    .arg(native(path)),
                summary);
}

AnalyzerPass::FileFate AnalyzerPass::handleFile(const QString& name, PassSummary& summary) {
    const QString path = programPath(name);
    summary.analysed << name;
    MessageFile message;
    AnalysisOutcome outcome;
    try {
        // Read once: the ledger's hash is of the very bytes analysed.
        const QByteArray content = readMessageBytes(path);
        message = messageFileFrom(content);
        const db::ProcessedFile file = db::processedFileOf(name, messageIdentity(content));
        // Another writer or a lost connection: the file is taken again from
        // the ledger's question, since a commit whose answer was lost may
        // have gone through.
        const bool alreadyStored = db::retryTransient(m_connection, [&] {
            if (m_ledger && db::isProcessed(m_connection, file))
                return true;
            if (m_observer.codeField)
                m_observer.codeField(message.text);
            outcome = analyseAndStore(message, file);
            return false;
        });
        if (alreadyStored) {
            summary.alreadyStored << name;
            deleteStoredFile(path, summary);
            return FileFate::Done;
        }
    } catch (const db::DatabaseError& error) {
        if (m_observer.resultMemo)
            m_observer.resultMemo(m_step.resultMemo());
        if (!error.unavailable()) {
            reject(name, error.text(), summary);
            return FileFate::Done;
        }
        // The next files would meet the same database: stop here, keep them all.
        summary.analysed.removeLast();
        summary.stoppedBy =
            QStringLiteral("Database %1 cannot take message file \"%2\" now, so nothing of "
                           "it was stored; it and the files after it stay for the next pass: %3")
                .arg(databaseNamed(m_connection), native(path), error.text());
        return FileFate::PassStopped;
    } catch (const std::exception& error) {
        rejectAnalysed(name, QString::fromStdString(error.what()), summary);
        return FileFate::Done;
    }
    if (memoShownAndRejectedForItsCase(name, outcome, summary))
        return FileFate::Done;
    finishStored(path, outcome, summary);
    return FileFate::Done;
}

void AnalyzerPass::rejectAnalysed(const QString& name, const QString& reason,
                                  PassSummary& summary) {
    if (m_observer.resultMemo)
        m_observer.resultMemo(m_step.resultMemo());
    reject(name, reason, summary);
}

bool AnalyzerPass::memoShownAndRejectedForItsCase(const QString& name,
                                                  const AnalysisOutcome& outcome,
                                                  PassSummary& summary) {
    if (m_observer.resultMemo)
        m_observer.resultMemo(m_step.resultMemo());
    if (!outcome.markerInOtherCase)
        return false;
    reject(name,
           QStringLiteral("its text holds a marker (vesk, ECU, PSR) only in another letter case"),
           summary);
    return true;
}

void AnalyzerPass::finishStored(const QString& path, const AnalysisOutcome& outcome,
                                PassSummary& summary) {
    for (const RecordStoreOutcome& record : outcome.records)
        if (record.stored)
            ++summary.readingsStored;
    for (const QString& line : outcome.notStored)
        problem(QStringLiteral("Message file \"%1\": %2").arg(native(path), line), summary);
    deleteStoredFile(path, summary);
}

AnalyzerPass::FileFate AnalyzerPass::handleInGroup(const QString& name, PassSummary& summary) {
    const QString path = programPath(name);
    AnalysisOutcome outcome;
    // The group cannot go on: it and this file are taken one by one.
    const auto oneByOne = [&] {
        std::vector<MessageGroup::File> files = m_group.abandon();
        summary.analysed.removeAll(name);
        files.push_back({name, path, {}, false});
        return storeOneByOne(files, summary);
    };
    bool storing = false;
    try {
        const QByteArray content = readMessageBytes(path);
        const MessageFile message = messageFileFrom(content);
        const db::ProcessedFile file = db::processedFileOf(name, messageIdentity(content));
        if (!m_group.isOpen()) {
            m_connection.clearTransient();
            m_group.open();
        }
        summary.analysed << name;
        if (m_ledger && db::isProcessed(m_connection, file)) {
            m_group.add({name, path, {}, true});
            return FileFate::Done;
        }
        if (m_observer.codeField)
            m_observer.codeField(message.text);
        // A savepoint of the group on SQLite. A server would spend two round
        // trips a file on it: there a file that fails ends the group instead.
        db::Transaction own(m_connection, db::Transaction::Nested::EndsTheLarger);
        storing = true;
        m_step.setPhoneNumber(message.phoneNumber);
        outcome = m_step.analyse(message.text);
        if (m_ledger && outcome.analysedSomething())
            db::recordProcessed(m_connection, file, m_step.storageDay());
        own.commit();
    } catch (const db::DatabaseError& error) {
        // A server refuses the rest of the transaction after any refusal.
        if (error.unavailable() || m_connection.transientFailure() != db::Transient::No ||
            !m_group.isOpen() || !m_connection.spec().isSqlite())
            return oneByOne();
        rejectAnalysed(name, error.text(), summary);
        return FileFate::Done;
    } catch (const std::exception& error) {
        if (storing && !m_connection.spec().isSqlite())
            return oneByOne();
        if (!summary.analysed.contains(name))
            summary.analysed << name;
        rejectAnalysed(name, QString::fromStdString(error.what()), summary);
        return FileFate::Done;
    }
    if (memoShownAndRejectedForItsCase(name, outcome, summary))
        return FileFate::Done;
    m_group.add({name, path, std::move(outcome), false});
    return FileFate::Done;
}

AnalyzerPass::FileFate AnalyzerPass::closeGroup(PassSummary& summary) {
    if (!m_group.isOpen())
        return FileFate::Done;
    std::vector<MessageGroup::File> files;
    try {
        files = m_group.commit();
        faultPoint("analyzer.committed");
    } catch (const db::DatabaseError&) {
        // A commit whose answer was lost may have gone through: the ledger
        // tells, file by file.
        return storeOneByOne(m_group.abandon(), summary);
    }
    for (const MessageGroup::File& file : files) {
        if (file.alreadyStored) {
            summary.alreadyStored << file.name;
            deleteStoredFile(file.path, summary);
        } else {
            finishStored(file.path, file.outcome, summary);
        }
    }
    return FileFate::Done;
}

AnalyzerPass::FileFate AnalyzerPass::storeOneByOne(const std::vector<MessageGroup::File>& files,
                                                   PassSummary& summary) {
    for (const MessageGroup::File& file : files)
        summary.analysed.removeAll(file.name);
    for (const MessageGroup::File& file : files)
        if (handleFile(file.name, summary) == FileFate::PassStopped)
            return FileFate::PassStopped;
    return FileFate::Done;
}

PassSummary AnalyzerPass::run() {
    PassSummary summary;
    try {
        m_ledger = db::hasProcessedFilesLedger(m_connection);
    } catch (const db::DatabaseError& error) {
        summary.stoppedBy =
            QStringLiteral("Database %1 cannot be reached now; every message file stays for "
                           "the next pass: %2")
                .arg(databaseNamed(m_connection), error.text());
        tellMessageList(MessageFolder(programDirectory()));
        return summary;
    }
    if (!m_ledger)
        problem(QStringLiteral("Database \"%1\" (%2) has no table %3: run \"tplus-db upgrade\". "
                               "Until then a message file found again is stored again")
                    .arg(m_connection.spec().alias, m_connection.spec().describe(),
                         QString::fromLatin1(db::kProcessedFilesTable)),
                summary);
    MessageFolder folder(programDirectory());
    tellMessageList(folder);
    // Files that arrive during the pass are taken in name order, as long as
    // the turns counted at its start last.
    const size_t turns = folder.names().size();
    // Groups only where no pause would keep one open: in production every
    // file is committed alone before its pause, as it always was.
    const int pauseAfterFile = scaledPause(kPauseAfterFile);
    const bool grouped = m_settings.groupFiles > 1 && pauseAfterFile < m_settings.groupMilliseconds;
    for (size_t turn = 0; turn < turns; ++turn) {
        const QString next = folder.first();
        if (next.isEmpty())
            break;
        folder.take(next);
        FileFate fate = grouped ? handleInGroup(next, summary) : handleFile(next, summary);
        if (fate == FileFate::Done && m_group.isOpen() &&
            (m_group.full() || pauseAfterFile >= m_group.remainingMilliseconds()))
            fate = closeGroup(summary);
        if (fate == FileFate::PassStopped) {
            tellChanges(folder, folder.update());
            return summary;
        }
        pause(kPauseAfterFile);
        if (m_observer.codeField)
            m_observer.codeField(QString());
        tellChanges(folder, folder.update());
    }
    const FileFate last = closeGroup(summary);
    tellChanges(folder, folder.update());
    if (last == FileFate::PassStopped)
        return summary;

    LoggerExporter exporter(m_connection, m_settings);
    exporter.setMemoObserver(m_observer.exportMemo);
    summary.exports = exporter.run();
    return summary;
}

} // namespace tplus::analyzer
