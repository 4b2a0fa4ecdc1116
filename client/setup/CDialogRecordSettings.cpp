/*
 * Connects the schedule grid with the controls around it and moves the settings between them and
 * the setup record. Refresh loads the record into the grid and lists, and SaveToRecord writes them
 * back; in between, the grid's codes are a working copy. Each change in the grid emits
 * selectionChanged, which runs ShowSelection to bring check boxes, property fields and buttons
 * into line with the marked cells. Per-cell properties take another path: CRecordProperties edits
 * them directly in the record that m_record points to, so SaveToRecord does not handle them.
 */
#include "setup/CDialogRecordSettings.h"

#include "SetupTemplates.h"
#include "controls/CNumberEdit.h"
#include "setup/CDialogRecordScheDule.h"
#include "setup/CRecordProperties.h"
#include "setup/CSetupRecord.h"
#include "setup/SetupAccessibility.h"
#include "setup/SetupEncodings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace SE = SetupEncodings;

namespace {
// The check boxes by the kind index CellKinds uses: continuous, alarm, motion.
constexpr int kKindBoxes[] = {IDC_RECORD_CONTINUOUS, IDC_RECORD_ALARM, IDC_RECORD_MOTION};
// The order camera, resolution, frame rate, quality, audio has to match the order of the texts in
// ShowSelection, which pairs them by index. The same holds for the alarm boxes.
constexpr int kNormalBoxes[] = {IDC_RECORD_NORMAL_CAMERA, IDC_RECORD_NORMAL_RESOLUTION, IDC_RECORD_NORMAL_FPS,
                                IDC_RECORD_NORMAL_QUALITY, IDC_RECORD_NORMAL_AUDIO};
constexpr int kAlarmBoxes[] = {IDC_RECORD_ALARM_CAMERA, IDC_RECORD_ALARM_RESOLUTION, IDC_RECORD_ALARM_FPS,
                               IDC_RECORD_ALARM_QUALITY, IDC_RECORD_ALARM_AUDIO};
} // namespace

CDialogRecordSettings::CDialogRecordSettings(QWidget* parent) : CSkinDialog(kRecordSettingsTemplate, parent) {
    // A dialog is a window of its own by default; this flag makes it an ordinary child that sits
    // inside its parent.
    setWindowFlags(Qt::Widget);
}

bool CDialogRecordSettings::OnInitDialog() {
    m_schedule = new CDialogRecordScheDule(this);
    if (QWidget* frame = Control(IDC_RECORD_SCHEDULE_FRAME)) {
        m_schedule->setGeometry(frame->geometry());
        frame->hide();
    }
    if (auto* mode = Get<QComboBox>(IDC_RECORD_SCHEDULE_MODE)) {
        // The entries are added before the signal is connected, because filling an empty combo box
        // selects its first entry and would already call the handler.
        mode->addItems(SE::ScheduleModes());
        connect(mode, &QComboBox::currentIndexChanged, this, [this](int index) {
            if (index >= 0)
                m_schedule->SetDaily(index == 0);
        });
    }
    if (auto* pre = Get<QComboBox>(IDC_RECORD_PRE_EVENT))
        pre->addItems(SE::PreEventTimes());
    if (auto* post = Get<QComboBox>(IDC_RECORD_POST_EVENT))
        post->addItems(SE::PostEventTimes());
    if (auto* cameraNo = Get<QComboBox>(IDC_SETUP_CAMERA_NO))
        connect(cameraNo, &QComboBox::currentIndexChanged, this, [this](int index) {
            if (index >= 0)
                m_schedule->ShowCamera(index);
        });
    // clicked is emitted for user actions but not for setChecked. With toggled, ShowSelection
    // would write its summary of the boxes back into all marked cells.
    for (int kind = 0; kind < 3; ++kind)
        if (auto* box = Get<QCheckBox>(kKindBoxes[kind]))
            connect(box, &QCheckBox::clicked, this, [this, kind](bool on) { OnKindClicked(kind, on); });
    if (auto* set = Get<QPushButton>(IDC_RECORD_NORMAL_SET))
        connect(set, &QPushButton::clicked, this, [this] { OpenProperties(false); });
    if (auto* set = Get<QPushButton>(IDC_RECORD_ALARM_SET))
        connect(set, &QPushButton::clicked, this, [this] { OpenProperties(true); });
    connect(m_schedule, &CDialogRecordScheDule::selectionChanged, this,
            &CDialogRecordSettings::ShowSelection);
    const auto legend = [this](int id, QColor colour) {
        if (auto* label = Get<QLabel>(id)) {
            // A QLabel does not paint its background by default, so without this the palette
            // colour would not show.
            label->setAutoFillBackground(true);
            QPalette p = label->palette();
            p.setColor(QPalette::Window, colour);
            label->setPalette(p);
        }
    };
    legend(IDC_RECORD_LEGEND_CONTINUOUS, QColor(64, 128, 255));
    legend(IDC_RECORD_LEGEND_MOTION, QColor(255, 220, 0));
    legend(IDC_RECORD_LEGEND_ALARM, QColor(230, 40, 40));
    legend(IDC_RECORD_LEGEND_BOTH, QColor(255, 140, 0));
    NameComboLists(this);
    return true;
}

void CDialogRecordSettings::Refresh(CSetupRecord& record) {
    // OnInitDialog makes m_schedule, so the dialog has to be created before the grid is used.
    Create();
    // Set before Reset, which emits selectionChanged and so runs ShowSelection at once; that must
    // already see the new record.
    m_record = &record;
    const int n = record.channels;
    m_schedule->Reset(n);
    // The record's accessors take day, camera, hour, while the grid takes camera, day, hour. All
    // are plain integers, so the compiler does not notice a swap.
    for (int d = 0; d < CDialogRecordScheDule::kRows; ++d)
        for (int c = 0; c < n; ++c)
            for (int h = 0; h < CDialogRecordScheDule::kHours; ++h)
                m_schedule->SetCode(c, d, h,
                                    SE::CellCode(record.ScheduleContinuous(d, c, h) != 0,
                                                 record.ScheduleAlarm(d, c, h) != 0,
                                                 record.ScheduleMotion(d, c, h) != 0));
    if (auto* mode = Get<QComboBox>(IDC_RECORD_SCHEDULE_MODE))
        mode->setCurrentIndex(record.scheduleMode < 2 ? record.scheduleMode : -1);
    if (auto* pre = Get<QComboBox>(IDC_RECORD_PRE_EVENT))
        pre->setCurrentIndex(record.preEvent < pre->count() ? record.preEvent : -1);
    // The post-event time is stored as the number itself and looked up by its text, unlike the
    // pre-event time, which is stored as a list index. A number missing from the list gives -1, an
    // empty choice.
    if (auto* post = Get<QComboBox>(IDC_RECORD_POST_EVENT))
        post->setCurrentIndex(post->findText(QString::number(record.postEvent)));
    if (auto* cameraNo = Get<QComboBox>(IDC_SETUP_CAMERA_NO)) {
        // Clearing and refilling would change the current index and call ShowCamera through the
        // handler; the camera is set once below instead.
        const QSignalBlocker block(cameraNo);
        cameraNo->clear();
        for (int c = 0; c < n; ++c)
            cameraNo->addItem(QString::number(c + 1));
        cameraNo->setCurrentIndex(0);
    }
    m_schedule->ShowCamera(0);
    // The combo box signals only when its index changes, and its handler ignores -1, so the mode
    // is set here explicitly. A stored mode of 5, for example, shows no choice in the list and the
    // weekly grid.
    m_schedule->SetDaily(record.scheduleMode == 0);
    NameComboLists(this);
}

void CDialogRecordSettings::SaveToRecord(CSetupRecord& record) {
    // A choice the list does not hold (a value the recorder had of its own) stays as it was.
    if (auto* mode = Get<QComboBox>(IDC_RECORD_SCHEDULE_MODE); mode && mode->currentIndex() >= 0)
        record.scheduleMode = static_cast<std::uint8_t>(mode->currentIndex());
    if (auto* pre = Get<QComboBox>(IDC_RECORD_PRE_EVENT); pre && pre->currentIndex() >= 0)
        record.preEvent = record.preEvent2 = pre->currentIndex();
    if (auto* post = Get<QComboBox>(IDC_RECORD_POST_EVENT); post && post->currentIndex() >= 0)
        record.postEvent = record.postEvent2 = CNumberEdit::DecimalValue(post->currentText());
    for (int d = 0; d < CDialogRecordScheDule::kRows; ++d)
        for (int c = 0; c < record.channels; ++c)
            for (int h = 0; h < CDialogRecordScheDule::kHours; ++h) {
                bool continuous, alarm, motion;
                // For a code that cannot be split into kinds, the record keeps the three flags it
                // had.
                if (!SE::CellKinds(m_schedule->Code(c, d, h), continuous, alarm, motion))
                    continue;
                record.SetScheduleContinuous(d, c, h, continuous);
                record.SetScheduleAlarm(d, c, h, alarm);
                record.SetScheduleMotion(d, c, h, motion);
            }
}

void CDialogRecordSettings::ShowSelection() {
    const auto cells = m_schedule->SelectedCells();
    const int camera = m_schedule->Camera();
    bool kinds[3] = {false, false, false};
    // A box is checked if at least one marked cell has that kind. With one continuous cell and one
    // motion cell marked, both of those boxes are checked and alarm is not.
    for (const auto& [day, hour] : cells) {
        bool k[3];
        if (SE::CellKinds(m_schedule->Code(camera, day, hour), k[0], k[1], k[2]))
            for (int i = 0; i < 3; ++i)
                kinds[i] = kinds[i] || k[i];
    }
    for (int i = 0; i < 3; ++i)
        if (auto* box = Get<QCheckBox>(kKindBoxes[i])) {
            box->setChecked(kinds[i]);
            box->setEnabled(!cells.empty());
        }
    for (int group = 0; group < 2; ++group) {
        const int* boxes = group == 0 ? kNormalBoxes : kAlarmBoxes;
        // Five empty strings, which clear the fields when nothing is marked or no record is set.
        QStringList texts(5);
        if (!cells.empty() && m_record) {
            // The fields show the first marked cell only, even if others differ. Bytes 0 to 3 of
            // its entry are the resolution, frame rate, quality and audio choices.
            const auto [day, hour] = cells.front();
            const std::uint8_t* e = group == 0 ? m_record->Properties(camera, day, hour)
                                               : m_record->AlarmProperties(camera, day, hour);
            texts = {QString::number(camera + 1), SE::ResolutionText(e[0], m_record->videoType),
                     SE::FrameRateText(e[1], m_record->videoType, m_record->channels), SE::QualityText(e[2]),
                     SE::AudioText(e[3], m_record->audioChannels)};
        }
        for (int i = 0; i < 5; ++i)
            if (auto* edit = Get<QLineEdit>(boxes[i]))
                edit->setText(texts[i]);
    }
    for (int id : {IDC_RECORD_NORMAL_SET, IDC_RECORD_ALARM_SET})
        if (QWidget* set = Control(id))
            set->setEnabled(!cells.empty());
}

void CDialogRecordSettings::OnKindClicked(int kind, bool on) {
    // Gives all marked cells the same state for this kind, so a mixed selection becomes uniform.
    // The grid then emits selectionChanged, which refreshes the boxes without a call here.
    m_schedule->SetKindOfSelected(kind, on);
}

void CDialogRecordSettings::OpenProperties(bool alarm) {
    const auto cells = m_schedule->SelectedCells();
    if (!m_record || cells.empty())
        return;
    // The dialog works on the cells collected above. Other events are handled while it is open, so
    // m_record is tested again before it is used.
    CRecordProperties dialog(*m_record, cells, alarm, this);
    // The dialog wrote into the record on OK; the boxes show what it holds now.
    if (dialog.DoModal() == QDialog::Accepted && m_record)
        ShowSelection();
}
