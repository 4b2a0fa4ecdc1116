#pragma once

#include "backup/BackupRequest.h"
#include "controls/CSkinDialog.h"

#include <QDateTime>
#include <QString>
#include <utility>

struct LocalSettings;
struct RecorderEntry;

// The "Backup" dialog: the cameras, the sound, the destination and, for a search backup, the time
// range. OK fills the request given and closes only when the range, the destination's free space,
// the names and the chosen cameras allow the backup. In live mode the range is hidden.
class CDlgBackup : public CSkinDialog {
    Q_OBJECT
public:
    static constexpr int kSearchMode = 1;
    static constexpr int kLiveMode = 0;
    // How far the rest moves up when the range is hidden (live mode), in pixels.
    static constexpr int kRangeHeight = 135;

    explicit CDlgBackup(QWidget* parent = nullptr);

    void SetRecorder(const RecorderEntry& entry);
    void SetInitialTime(const QDateTime& at);
    void SetRequest(BackupRequest* request);
    void SetMode(int mode) { m_mode = mode; }
    // The working saving folder's record; the folder chooser changes it.
    void SetWorkingSettings(LocalSettings* settings) { m_settings = settings; }

    // The range a search backup starts with: a minute from the given time, or the minute before
    // it when it lies in the day's last minute.
    static std::pair<QDateTime, QDateTime> InitialRange(const QDateTime& at);

    QString Destination() const;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void SelectAll(bool ticked);
    void OnBrowse();
    QString WorkingFolder() const;
    void Refuse(const QString& text);

    BackupRequest* m_request = nullptr;
    LocalSettings* m_settings = nullptr;
    std::uint32_t m_handle = 0;
    QString m_recorderName;
    int m_cameraCount = 0;
    QDateTime m_start;
    QDateTime m_end;
    int m_mode = kSearchMode;
};
