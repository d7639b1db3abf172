#pragma once

#include "alert_settings.h"
#include "analysis_step.h"
#include "analyzer_pass.h"
#include "analyzer_settings.h"
#include "connection.h"
#include "settings_problem_log.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

namespace tplus::analyzer {

// The analyzer's run cycle without its window: the settings read at start,
// the pass timer, the analysis step on the code field, the pass over the
// message files with the export step, and the end of the program. The
// program's main builds and starts it; the window only shows it.
class VeskProgram : public QObject {
    Q_OBJECT
public:
    static constexpr int kPassDelay = 10000;
    // Tests and demos may shorten the wait before the pass; without it the
    // wait follows the pause factor of every fixed pause.
    static constexpr const char* kPassDelayVariable = "VESK_PASS_DELAY_MS";
    static int passDelayFromEnvironment();
    // Held during the pass: one analyzer at a time per program directory.
    static constexpr const char* kLockFileName = "vesk.lock";

    explicit VeskProgram(QObject* parent = nullptr);
    ~VeskProgram() override;

    // The window's `FormCreate`: reads "vesk.ini" of the program directory;
    // a missing or unreadable file is reported and the program goes on with
    // no export mode.
    void readSettings();
    // Starts the pass timer ("Timer1").
    void start();
    QTimer& passTimer() { return m_passTimer; }

    // The analysis step on the code field, with the current phone number
    // (the window's `Button1Click`).
    void analyseCodeField();
    // `Timer1Timer`: the pass, the export step and the end of the program.
    // An error that stops the pass is reported and the program still ends;
    // message files not yet taken stay for the next start. While another
    // analyzer holds the program directory, the program ends without a pass.
    void runPass();

    const AnalyzerSettings& settings() const { return m_settings; }
    QString codeField() const { return m_codeField; }
    void setCodeField(const QString& text);
    const QStringList& resultMemo() const { return m_resultMemo; }
    const QStringList& exportMemo() const { return m_exportMemo; }
    const QStringList& messageList() const { return m_messageList; }
    QString phoneNumber() const;
    void setPhoneNumber(const QString& phoneNumber);
    const PassSummary& lastPass() const { return m_lastPass; }
    bool hasEnded() const { return m_ended; }
    // The program's exit status: 1 when the pass could not do its work (the
    // database could not be opened or written, an export failed, no lock
    // file), so that whoever started vesk learns of it; 0 otherwise.
    int exitCode() const { return m_failed ? 1 : 0; }

    // Re-reads the message files of the program directory.
    void refreshMessageList();

signals:
    void codeFieldChanged(const QString& text);
    void resultMemoChanged(const QStringList& lines);
    void exportMemoChanged(const QStringList& lines);
    void messageListChanged(const QStringList& names);
    // One name came into the sorted message list at row, or left it.
    void messageInserted(int row, const QString& name);
    void messageRemoved(int row);
    // The pass is over: the program ends.
    void finished();

private:
    // Where this run's leak alerts go; whether there are any.
    bool prepareAlerts(const AlertSettings& alerts);
    AnalysisStep& step();
    void setResultMemo(const QStringList& lines);
    void setExportMemo(const QStringList& lines);
    void setMessageList(const QStringList& names);
    void insertMessage(const QString& name);
    void removeMessage(const QString& name);

    AnalyzerSettings m_settings;
    SettingsProblemLog m_alertProblems; // alerts.ini is read by the pass and by hand
    std::unique_ptr<db::Connection> m_connection;
    std::unique_ptr<AnalysisStep> m_step;
    QString m_pendingPhone;
    QString m_codeField;
    QStringList m_resultMemo;
    QStringList m_exportMemo;
    QStringList m_messageList;
    QTimer m_passTimer;
    PassSummary m_lastPass;
    bool m_ended = false;
    bool m_failed = false;
};

} // namespace tplus::analyzer
