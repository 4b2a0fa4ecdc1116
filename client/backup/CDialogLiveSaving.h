#pragma once

#include "app/MessageMap.h"
#include "backup/BackupNames.h"
#include "backup/BackupRequest.h"
#include "controls/CSkinDialog.h"
#include "controls/WaitCursor.h"

#include <QStringList>
#include <functional>
#include <optional>

// What the live backup window asks of the recorder's connection thread. Each reply runs later on
// the user-interface thread, and only while the window still exists.
struct LiveSavingLink {
    using ClockReply = std::function<void(int result, const _sDVR_DTIME& now)>;
    using ResultReply = std::function<void(int result)>;
    std::function<void(ClockReply)> clock;
    std::function<void(const BackupNames::LiveEntries&, ResultReply)> start;
    std::function<void(ResultReply)> stop;
    // After a stop: the live stream and its frame timer start again.
    std::function<void()> restartLive;
};

// "Live Backup": records the live video of the chosen cameras of a recorder into AVI files from
// when it opens until "Stop", and says which files it writes.
class CDialogLiveSaving : public CSkinDialog {
    Q_OBJECT
public:
    // WM_LIVE_BACKUP_STOP's wParam; with a failure the message may carry the sentence that says
    // why (a QString payload).
    enum StopReason { kStopByOperator = 0, kStopConnectionLost = 3, kStopBackupFailed = 4 };

    CDialogLiveSaving(QWidget* parent, LiveSavingLink link);

    void SetRecorder(const QString& name, int cameraCount);
    void SetRequest(const BackupRequest& request) { m_options = request; }
    void SetDestination(const QString& folder) { m_destination = folder; }

    QString Text() const { return m_text; }
    // Saving: the backup started and has not been stopped.
    bool IsSaving() const { return m_saving; }
    // The files it writes (folder and name, with ".avi").
    QStringList Files() const;

    bool event(QEvent* e) override;

protected:
    bool OnInitDialog() override;
    void OnCancel() override;

private:
    QStringList IncludedNames() const;
    void Start(int clockResult, const _sDVR_DTIME& now);
    void OnStop(int reason, const QString& why);
    void Show(const QString& text);
    void SetButtons(bool stop, bool close);

    MessageMap m_messages;
    LiveSavingLink m_link;
    QString m_destination;
    QString m_recorderName;
    int m_cameraCount = 0;
    BackupRequest m_options;
    BackupNames::LiveEntries m_request{};
    QStringList m_fullNames;
    QString m_text;
    bool m_saving = false;
    bool m_stopping = false;
    // The first failure of the run (a StopReason) and the sentence that says why.
    int m_failure = kStopByOperator;
    QString m_failureWhy;
    std::optional<WaitCursor> m_wait;
};
