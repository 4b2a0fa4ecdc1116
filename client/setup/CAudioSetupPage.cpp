/*
 * Shows the recorder's four audio settings in combo boxes and stores the choices back. Refresh
 * moves each stored byte into its box through Select, and SaveToRecord reverses that through
 * Store. Both treat the item position as the stored value, and a box without a selection leaves
 * its field alone.
 */
#include "setup/CAudioSetupPage.h"

#include "SetupTemplates.h"
#include "setup/CSetupRecord.h"
#include "setup/SetupAccessibility.h"

#include <QComboBox>
#include <QLabel>

namespace {
// The monitor channel's box is not among these, since its items depend on the record and are added
// in Refresh.
constexpr int kOnOffBoxes[] = {IDC_AUDIO_LIVE, IDC_AUDIO_NET_TX, IDC_AUDIO_NET_RX};

// The item the stored byte names, or none when no item shows it.
void Select(QComboBox* box, std::uint8_t value) {
    // A stored 3 in an Off/On box has no item, so the box shows none and Store later keeps the 3.
    if (box)
        box->setCurrentIndex(value < box->count() ? value : -1);
}

// A box without a selection keeps what the record holds.
void Store(const QComboBox* box, std::uint8_t& field) {
    if (box && box->currentIndex() >= 0)
        field = static_cast<std::uint8_t>(box->currentIndex());
}
} // namespace

CAudioSetupPage::CAudioSetupPage(QWidget* parent) : CSkinDialog(kAudioSetupPageTemplate, parent) {
    setWindowFlags(Qt::Widget);
}

bool CAudioSetupPage::OnInitDialog() {
    for (int id : kOnOffBoxes)
        if (auto* box = Get<QComboBox>(id)) {
            box->addItems({QStringLiteral("Off"), QStringLiteral("On")});
            box->setCurrentIndex(-1); // nothing to write back before the record is shown
        }
    if (auto* note = Get<QLabel>(IDC_AUDIO_NOTE)) {
        note->setWordWrap(true);
        note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    NameComboLists(this);
    return true;
}

void CAudioSetupPage::Refresh(const CSetupRecord& record) {
    Create();
    if (QComboBox* channel = MonitorChannel()) {
        // Cleared first so that a second Refresh does not add the channels again. With no audio
        // channels the box stays empty, and Store skips it.
        channel->clear();
        // The labels start at 1 and the stored value at 0: choosing "3" stores 2.
        for (int c = 1; c <= record.audioChannels; ++c)
            channel->addItem(QString::asprintf("%d", c));
    }
    Select(LiveAudio(), record.liveAudio);
    Select(MonitorChannel(), record.monitorChannel);
    Select(NetworkTx(), record.netAudioTx);
    Select(NetworkRx(), record.netAudioRx);
}

void CAudioSetupPage::SaveToRecord(CSetupRecord& record) const {
    Store(LiveAudio(), record.liveAudio);
    Store(MonitorChannel(), record.monitorChannel);
    Store(NetworkTx(), record.netAudioTx);
    Store(NetworkRx(), record.netAudioRx);
}

QComboBox* CAudioSetupPage::LiveAudio() const {
    return Get<QComboBox>(IDC_AUDIO_LIVE);
}

QComboBox* CAudioSetupPage::MonitorChannel() const {
    return Get<QComboBox>(IDC_AUDIO_MONITOR_CHANNEL);
}

QComboBox* CAudioSetupPage::NetworkTx() const {
    return Get<QComboBox>(IDC_AUDIO_NET_TX);
}

QComboBox* CAudioSetupPage::NetworkRx() const {
    return Get<QComboBox>(IDC_AUDIO_NET_RX);
}
