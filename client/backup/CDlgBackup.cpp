/*
 * Gathers the user's choices for a backup into the caller's BackupRequest and accepts only when
 * the checks in OnOK pass. The setters, the mode above all, must run before the window is
 * initialised, since OnInitDialog lays out the controls and fills them from those values. The
 * destination lives in the shared settings record: the folder chooser works on that record, and
 * the field shows what it holds. OnOK reads the controls back, writes the request and then tests
 * range, space, cameras and file names in that order, stopping at the first refusal.
 */
#include "backup/CDlgBackup.h"

#include "BackupTemplates.h"
#include "ClientStrings.h"
#include "app/FixedText.h"
#include "app/SharedState.h"
#include "backup/BackupNames.h"
#include "backup/CChooseDirDlg.h"
#include "backup/CheckDrive.h"
#include "backup/DiscHandOff.h"
#include "connection/RecorderEntry.h"
#include "controls/CMessageBox.h"
#include "settings/LocalSettings.h"
#include "volumes/Volumes.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLineEdit>

namespace {
// Serves twice in live mode: these controls are hidden, and the controls not listed here move up
// into the gap. A new control belonging to the time range must be added here, or it stays visible
// and moves with the rest.
constexpr int kTimeControls[] = {IDC_BACKUP_START_DATE, IDC_BACKUP_END_DATE,   IDC_BACKUP_START_TIME,
                                 IDC_BACKUP_END_TIME,   IDC_BACKUP_TIME_RANGE, IDC_BACKUP_START_CAPTION,
                                 IDC_BACKUP_END_CAPTION};

// An invalid time becomes a structure with every byte 0xFF, which no real time can equal, since
// its month would read 255.
_sDVR_DTIME ToRequestTime(const QDateTime& at) {
    _sDVR_DTIME t{};
    if (!at.isValid()) {
        std::memset(&t, 0xFF, sizeof t);
        return t;
    }
    t.year = static_cast<std::uint16_t>(at.date().year());
    t.month = static_cast<std::uint8_t>(at.date().month());
    t.day = static_cast<std::uint8_t>(at.date().day());
    t.hour = static_cast<std::uint8_t>(at.time().hour());
    t.minute = static_cast<std::uint8_t>(at.time().minute());
    t.second = static_cast<std::uint8_t>(at.time().second());
    return t;
}

const QString kNoSpaceText = QStringLiteral(
    "There is not enough disk space to properly complete the operation.\nBackup function requires at least "
    "30MB free space.\nChoose another destination partition or delete files on your hard disk, and then try "
    "again.");
} // namespace

CDlgBackup::CDlgBackup(QWidget* parent) : CSkinDialog(kBackupTemplate, parent) {
    setObjectName(QStringLiteral("Backup"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

void CDlgBackup::SetRecorder(const RecorderEntry& entry) {
    m_handle = static_cast<std::uint32_t>(entry.sdkHandle);
    m_recorderName = Field(entry.name);
    // Keeps the loops over the cameras between 0 and DVR_MAX_CAMERAS, whatever count the entry
    // holds.
    m_cameraCount = std::clamp(entry.cameraCount, 0, DVR_MAX_CAMERAS);
}

void CDlgBackup::SetInitialTime(const QDateTime& at) {
    m_start = at;
}

void CDlgBackup::SetRequest(BackupRequest* request) {
    m_request = request;
}

// Keeps both ends on the same day, which the setup of the end date relies on. 10:00:30 gives
// 10:00:30 to 10:01:30, while 23:59:20 would run past midnight and so gives 23:58:20 to 23:59:20.
std::pair<QDateTime, QDateTime> CDlgBackup::InitialRange(const QDateTime& at) {
    const QTime t = at.time();
    if (t.hour() == 23 && t.minute() == 59)
        return {at.addSecs(-60), at};
    return {at, at.addSecs(60)};
}

// Read afresh from the settings record at each call, so a folder just chosen counts at once. Empty
// while no record is set.
QString CDlgBackup::WorkingFolder() const {
    return m_settings ? SavingFolderOf(*m_settings) : QString();
}

QString CDlgBackup::Destination() const {
    const auto* box = Get<QLineEdit>(IDC_BACKUP_DESTINATION);
    return box ? box->text() : QString();
}

bool CDlgBackup::OnInitDialog() {
    for (int i = 0; i < DVR_MAX_CAMERAS; ++i)
        if (auto* box = Get<QCheckBox>(IDC_BACKUP_CAMERA1 + i)) {
            // Boxes beyond the recorder's cameras stay disabled, and SelectAll relies on that to
            // pass over them.
            box->setEnabled(i < m_cameraCount);
            box->setChecked(false);
        }
    if (auto* select = Get<QAbstractButton>(IDC_BACKUP_SELECT_ALL))
        connect(select, &QAbstractButton::clicked, this, [this] { SelectAll(true); });
    if (auto* deselect = Get<QAbstractButton>(IDC_BACKUP_DESELECT_ALL))
        connect(deselect, &QAbstractButton::clicked, this, [this] { SelectAll(false); });
    if (auto* browse = Get<QAbstractButton>(IDC_BACKUP_BROWSE))
        connect(browse, &QAbstractButton::clicked, this, [this] { OnBrowse(); });
    if (auto* ok = Get<QAbstractButton>(IDC_BACKUP_OK))
        connect(ok, &QAbstractButton::clicked, this, [this] { OnOK(); });

    if (m_mode == kSearchMode) {
        // Without a valid initial time the range starts from the computer's current time.
        const auto [start, end] = InitialRange(m_start.isValid() ? m_start : QDateTime::currentDateTime());
        m_start = start;
        m_end = end;
        for (int id : {IDC_BACKUP_START_DATE, IDC_BACKUP_END_DATE})
            if (auto* picker = Get<QDateTimeEdit>(id)) {
                picker->setDisplayFormat(QStringLiteral("dd'/'MM'/'yyyy"));
                picker->setCalendarPopup(true);
            }
        for (int id : {IDC_BACKUP_START_TIME, IDC_BACKUP_END_TIME})
            if (auto* picker = Get<QDateTimeEdit>(id))
                picker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        Get<QDateTimeEdit>(IDC_BACKUP_START_DATE)->setDate(start.date());
        Get<QDateTimeEdit>(IDC_BACKUP_START_TIME)->setTime(start.time());
        // The start's date serves for the end too, because InitialRange stays within one day.
        Get<QDateTimeEdit>(IDC_BACKUP_END_DATE)->setDate(start.date());
        Get<QDateTimeEdit>(IDC_BACKUP_END_TIME)->setTime(end.time());
    } else {
        for (int id : kTimeControls)
            if (QWidget* w = Control(id))
                w->hide();
        // Moves the direct children only, since anything nested inside them moves along with its
        // parent. The window then loses the same height, so the space below the last control is
        // unchanged.
        for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            const int id = w->property("controlId").toInt();
            if (std::find(std::begin(kTimeControls), std::end(kTimeControls), id) == std::end(kTimeControls))
                w->move(w->x(), w->y() - kRangeHeight);
        }
        resize(width(), height() - kRangeHeight);
    }
    if (auto* destination = Get<QLineEdit>(IDC_BACKUP_DESTINATION))
        destination->setText(WorkingFolder());
    return true;
}

void CDlgBackup::SelectAll(bool ticked) {
    for (int i = 0; i < DVR_MAX_CAMERAS; ++i)
        if (auto* box = Get<QCheckBox>(IDC_BACKUP_CAMERA1 + i); box && box->isEnabled())
            box->setChecked(ticked);
}

void CDlgBackup::OnBrowse() {
    if (!m_settings)
        return;
    // The chooser gets the settings record by reference, so after an accepted choice the field is
    // filled from the record and not from the chooser.
    CChooseDirDlg chooser(this, *m_settings);
    if (chooser.DoModal() == QDialog::Accepted)
        if (auto* destination = Get<QLineEdit>(IDC_BACKUP_DESTINATION))
            destination->setText(WorkingFolder());
}

void CDlgBackup::Refuse(const QString& text) {
    CMessageBox::Show(this, text, SharedState::AppTitle(), QMessageBox::Ok, QMessageBox::Warning);
}

// The request is written before the checks run, so after a refusal it already holds the refused
// choices. The caller should use it only once the dialog has been accepted. Without a request
// nothing happens and the window stays open.
void CDlgBackup::OnOK() {
    if (!m_request)
        return;
    BackupRequest& request = *m_request;
    QDateTime start, end;
    if (m_mode == kSearchMode) {
        start = QDateTime(Get<QDateTimeEdit>(IDC_BACKUP_START_DATE)->date(),
                          Get<QDateTimeEdit>(IDC_BACKUP_START_TIME)->time());
        end = QDateTime(Get<QDateTimeEdit>(IDC_BACKUP_END_DATE)->date(),
                        Get<QDateTimeEdit>(IDC_BACKUP_END_TIME)->time());
        // Live mode skips this and leaves the start and end in the request as the caller set them.
        request.start = ToRequestTime(start);
        request.end = ToRequestTime(end);
    }
    request.handle = m_handle;
    const auto* audio = Get<QCheckBox>(IDC_BACKUP_AUDIO);
    request.includeAudio = audio && audio->isChecked() ? 1 : 0;
    for (int i = 0; i < m_cameraCount; ++i) {
        const auto* box = Get<QCheckBox>(IDC_BACKUP_CAMERA1 + i);
        // A ticked camera stores its own index, so the third box puts 2 into slot 2. Slots from
        // m_cameraCount upwards are not touched here.
        request.cameras[i] = box && box->isChecked() ? i : BackupRequest::kNotIncluded;
    }

    // The end must lie strictly after the start: equal times are refused, and so is an invalid
    // one.
    if (m_mode == kSearchMode && !(start.isValid() && end.isValid() && start < end)) {
        Refuse(ClientStrings::Load(IDS_START_BEFORE_END));
        return;
    }
    const QString folder = WorkingFolder();
    if (!DriveUsable(CheckDrive(folder, kBackupMinimumFree, 0))) {
        Refuse(kNoSpaceText);
        return;
    }
    // A negative index means that no camera is included.
    if (request.FirstIncluded() < 0) {
        Refuse(ClientStrings::Load(IDS_SELECT_BACKUP_CAMERAS));
        return;
    }
    // A disc's files are written into a staging folder first: that is the path they must fit.
    const QString written = Volumes::IsOptical(folder) ? DiscHandOff::NextStagingFolderPattern() : folder;
    // Depends on the recorder's name and the mode as well as the folder, so a destination that
    // fits one backup may be refused for another.
    const BackupNames::Fit fit = BackupNames::Check(written, m_recorderName, m_mode == kLiveMode);
    if (fit != BackupNames::Fit::Fits) {
        Refuse(BackupNames::RefusalText(fit));
        return;
    }
    accept();
}
