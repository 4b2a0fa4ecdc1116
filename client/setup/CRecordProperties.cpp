/*
 * Edits four-byte recording properties for several hours at once, one row of lists per camera.
 * OnInitDialog fills the rows from the first selected cell and records the starting positions in
 * m_initial. While the lists change, UpdateFrames recomputes the remaining frame budget for
 * display. OnOK compares the lists with m_initial and copies just the changed fields to the
 * selected cells, so hours that differ elsewhere keep their differences.
 */
#include "setup/CRecordProperties.h"

#include "SetupTemplates.h"
#include "setup/CDlgSubRecord.h"
#include "setup/CSetupRecord.h"
#include "setup/SetupAccessibility.h"
#include "setup/SetupEncodings.h"

#include <QComboBox>
#include <QLineEdit>
#include <cmath>

namespace SE = SetupEncodings;

CRecordProperties::CRecordProperties(CSetupRecord& record, std::vector<std::pair<int, int>> cells, bool alarm,
                                     QWidget* parent)
    : CSkinDialog(kRecordPropertiesTemplate, parent), m_record(record), m_cells(std::move(cells)),
      m_alarm(alarm) {}

std::uint8_t* CRecordProperties::Entry(int camera, int day, int hour) const {
    // Reading and writing both come through here, so one flag moves the whole dialog between
    // normal and alarm properties.
    return m_alarm ? m_record.AlarmProperties(camera, day, hour) : m_record.Properties(camera, day, hour);
}

bool CRecordProperties::OnInitDialog() {
    m_rows = new CDlgSubRecord(this);
    m_rows->SetName(QStringLiteral("Properties of each camera"));
    // The template control only marks the place: the row panel takes over its rectangle and the
    // control is hidden.
    if (QWidget* frame = Control(IDC_PROPERTIES_ROWS)) {
        m_rows->setGeometry(frame->geometry());
        frame->hide();
    }
    const int n = m_record.channels;
    const int video = m_record.videoType;
    m_rows->Rebuild(n);
    // With no cells the rows show day 0, hour 0, and OnOK has nowhere to write.
    const auto [day, hour] = m_cells.empty() ? std::pair<int, int>(0, 0) : m_cells.front();
    for (int c = 0; c < n; ++c) {
        const std::uint8_t* e = Entry(c, day, hour);
        QComboBox* resolution = m_rows->Combo(c, CDlgSubRecord::Resolution);
        for (std::uint8_t code : SE::kResolutionCodes)
            resolution->addItem(SE::ResolutionText(code, video), code);
        // An unlisted code gives -1, a blank list that OnOK leaves alone.
        resolution->setCurrentIndex(resolution->findData(e[0]));
        QComboBox* rate = m_rows->Combo(c, CDlgSubRecord::FrameRate);
        for (int i = 0; i < 6; ++i)
            rate->addItem(SE::RateText(i, video), SE::kRateCodes[i]);
        if (rate->findData(e[1]) < 0) // a rate of the recorder's own, kept unless changed
            rate->addItem(SE::FrameRateText(e[1], video, n), e[1]);
        rate->setCurrentIndex(rate->findData(e[1]));
        QComboBox* quality = m_rows->Combo(c, CDlgSubRecord::Quality);
        quality->addItems(SE::Qualities());
        // Quality is stored as its list position, 0 to 3, unlike the code bytes of the other
        // lists.
        quality->setCurrentIndex(e[2] < 4 ? e[2] : -1);
        QComboBox* audio = m_rows->Combo(c, CDlgSubRecord::Audio);
        for (int a = 0; a < m_record.audioChannels; ++a)
            audio->addItem(QString::asprintf("%d", a + 1), a);
        audio->addItem(QStringLiteral("Off"), 0x0F);
        const int channel = e[3] & 0x0F;
        // The low four bits hold the audio channel. With two channels, 1 shows as "2", while 5 or
        // 15 shows as "Off", the last item.
        audio->setCurrentIndex(channel < m_record.audioChannels ? channel : audio->count() - 1);
        // Connected once this row has its choices, so filling it does not recompute the budget
        // over unfinished rows; one call follows after the loop.
        for (int f = 0; f < 4; ++f)
            connect(m_rows->Combo(c, static_cast<CDlgSubRecord::Field>(f)), &QComboBox::currentIndexChanged,
                    this, &CRecordProperties::UpdateFrames);
        m_initial.push_back({resolution->currentIndex(), rate->currentIndex(), quality->currentIndex(),
                             audio->currentIndex()});
    }
    UpdateFrames();
    NameComboLists(this);
    return true;
}

int CRecordProperties::Chosen(int camera, int field) const {
    const QComboBox* combo = m_rows->Combo(camera, static_cast<CDlgSubRecord::Field>(field));
    if (combo->currentIndex() < 0)
        return -1;
    if (field == CDlgSubRecord::Quality)
        return combo->currentIndex();
    return combo->currentData().toInt();
}

int CRecordProperties::FramesAvailable() const {
    const int video = m_record.videoType;
    double used = 0;
    for (int c = 0; c < m_rows->Rows(); ++c) {
        const QComboBox* resolution = m_rows->Combo(c, CDlgSubRecord::Resolution);
        const QComboBox* rate = m_rows->Combo(c, CDlgSubRecord::FrameRate);
        // The resolution code doubles as the row's weight in the budget, and a blank resolution
        // counts as 1.
        const int weight = resolution->currentIndex() < 0 ? 1 : resolution->currentData().toInt();
        const int index = rate->currentIndex();
        // The first six items are the standard rates. A seventh exists only for a rate added from
        // the record, whose byte is taken as frames a second.
        const double fps = index < 0   ? 0
                           : index < 6 ? SE::RateFramesPerSecond(index, video)
                                       : rate->currentData().toInt();
        used += weight * fps;
    }
    // The result is negative when the rows ask for more than the budget; floor turns -0.5 into -1.
    return static_cast<int>(std::floor(SE::FrameBudget(m_record.channels, video) - used));
}

QString CRecordProperties::FramesText() const {
    return QString::asprintf("%d frames available", FramesAvailable());
}

void CRecordProperties::UpdateFrames() {
    if (auto* line = Get<QLineEdit>(IDC_PROPERTIES_FRAMES))
        line->setText(FramesText());
}

void CRecordProperties::OnOK() {
    for (int c = 0; c < m_rows->Rows(); ++c) {
        std::array<int, 4> now{};
        for (int f = 0; f < 4; ++f)
            now[f] = m_rows->Combo(c, static_cast<CDlgSubRecord::Field>(f))->currentIndex();
        // Positions are compared, not bytes, so a blank or substituted display alone is no change.
        if (now == m_initial[c])
            continue;
        for (const auto& [day, hour] : m_cells) {
            std::uint8_t* e = Entry(c, day, hour);
            // Each field is tested separately: changing the quality does not spread the first
            // hour's frame rate to the others.
            for (int f = 0; f < 3; ++f)
                if (const int v = Chosen(c, f); v >= 0 && now[f] != m_initial[c][f])
                    e[f] = static_cast<std::uint8_t>(v);
            // The high four bits belong to something else and are kept: 0x31 set to "Off" becomes
            // 0x3F.
            if (const int v = Chosen(c, 3); v >= 0 && now[3] != m_initial[c][3])
                e[3] = static_cast<std::uint8_t>((e[3] & 0xF0) | (v & 0x0F));
        }
    }
    accept();
}
