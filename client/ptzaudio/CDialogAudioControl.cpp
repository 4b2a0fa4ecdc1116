#include "ptzaudio/CDialogAudioControl.h"

#include "ClientTemplates.h"
#include "app/MessageMap.h"
#include "app/MessagePosting.h"
#include "audio/SinkVolume.h"
#include "ptzaudio/CTwoWayAudio.h"
#include "ptzaudio/CTwoWayAudioButton.h"
#include "ptzaudio/CWaveOut.h"

#include <QCheckBox>
#include <QDebug>
#include <QEvent>
#include <QSlider>

namespace {
// The kinds of missing sound, each told once.
enum NoSound : unsigned { NoServer = 1, NoOutput = 2, NoInput = 4 };

// A queued call to the page from a sound thread. The page's destructor ends those threads first,
// so a call never outlives it; one still queued is dropped with the page.
class PageCalls : public QObject {
public:
    using QObject::QObject;
    bool event(QEvent* e) override { return m_map.Dispatch(e, *this) || QObject::event(e); }

private:
    MessageMap m_map;
};
} // namespace

CDialogAudioControl::CDialogAudioControl(SharedState& state, QWidget* parent)
    : CSkinDialog(kAudioControlTemplate, parent), m_state(state) {}

CDialogAudioControl::~CDialogAudioControl() {
    // The sound threads end before the page they report to.
    if (m_volume)
        m_volume->Close();
    if (m_player)
        m_player->Close();
    if (m_twoWayAudio)
        m_twoWayAudio->Stop();
}

QWidget* CDialogAudioControl::CreateControl(const ControlTemplate& control, QWidget* parent) {
    if (control.id == IDC_AUDIO_SEND)
        return new CTwoWayAudioButton(QString::fromUtf8(control.text), parent);
    return CSkinDialog::CreateControl(control, parent);
}

bool CDialogAudioControl::OnInitDialog() {
    m_slider = Get<QSlider>(IDC_AUDIO_VOLUME);
    m_mute = Get<QCheckBox>(IDC_AUDIO_MUTE);
    m_send = Get<CTwoWayAudioButton>(IDC_AUDIO_SEND);
    if (!m_slider || !m_mute || !m_send)
        return false;
    auto* calls = new PageCalls(this);

    // Up is louder: the top of the slider is position 0, the full volume.
    m_slider->setRange(0, static_cast<int>(SinkVolume::kMaximum));
    m_slider->setInvertedAppearance(true);
    m_slider->setInvertedControls(true);
    m_slider->setPageStep(static_cast<int>(SinkVolume::kMaximum / 10));
    m_slider->setValue(0);
    connect(m_slider, &QSlider::valueChanged, this, &CDialogAudioControl::OnSliderMoved);

    // The live sound starts muted; unticking the box lets it play.
    m_mute->setChecked(true);
    m_state.audioMuted = 1;
    connect(m_mute, &QCheckBox::clicked, this, &CDialogAudioControl::OnMuteClicked);

    auto report = [this, calls](unsigned kind) {
        return [this, calls, kind](const std::string& why) {
            PostCall(calls, [this, kind, why] {
                ReportNoSound(static_cast<int>(kind), QString::fromStdString(why));
            });
        };
    };

    m_volume = std::make_unique<SinkVolume>();
    SinkVolume::Callbacks volume;
    volume.changed = [this, calls](std::uint32_t v) { PostCall(calls, [this, v] { OnSystemVolume(v); }); };
    volume.failed = report(NoServer);
    m_volume->Open(std::move(volume));

    m_player = std::make_unique<CWaveOut>();
    m_player->Open([server = report(NoServer), output = report(NoOutput)](
                       bool noServer, const std::string& why) { (noServer ? server : output)(why); });

    m_twoWayAudio = std::make_unique<CTwoWayAudio>(report(NoInput));
    if (!m_twoWayAudio->Start())
        m_twoWayAudio.reset();

    CTwoWayAudioButton::Hooks hooks;
    hooks.canSend = [this] {
        const RecorderEntry* active = m_state.activeRecorder.load();
        return active && active->connected;
    };
    hooks.start = [this] {
        if (const RecorderEntry* active = m_state.activeRecorder.load(); active && m_twoWayAudio)
            m_twoWayAudio->StartSending(active->sdkHandle);
    };
    hooks.stop = [this] {
        if (m_twoWayAudio)
            m_twoWayAudio->StopSending();
    };
    m_send->SetHooks(std::move(hooks));
    return true;
}

void CDialogAudioControl::Play(const std::vector<std::uint8_t>& frame) {
    if (m_player)
        m_player->Write(frame.data(), frame.size());
}

void CDialogAudioControl::SetMode(ViewMode mode) {
    if (m_send)
        m_send->setEnabled(mode != ViewMode::Idle && mode != ViewMode::LocalSetup);
}

void CDialogAudioControl::ActiveRecorderChanging(const RecorderEntry* next) {
    if (m_send && m_send->Sending())
        m_send->click();
    if (!m_send || !next)
        return;
    if (next->accountGroup >= 1 && next->accountGroup <= 3)
        m_send->setEnabled(next->accountGroup == 1);
}

bool CDialogAudioControl::Sending() const {
    return m_send && m_send->Sending();
}

void CDialogAudioControl::OnSliderMoved(int position) {
    const auto volume = static_cast<std::uint32_t>(m_slider->maximum() - position);
    m_state.audioVolume = volume;
    if (!m_settingSlider && m_volume)
        m_volume->Set(volume);
}

void CDialogAudioControl::OnSystemVolume(std::uint32_t volume) {
    // Another program (or our own setting coming back) changed the output's volume.
    m_settingSlider = true;
    m_slider->setValue(m_slider->maximum() - static_cast<int>(volume));
    m_settingSlider = false;
    m_state.audioVolume = volume;
}

void CDialogAudioControl::OnMuteClicked() {
    m_state.audioMuted = m_mute->isChecked() ? 1 : 0;
}

void CDialogAudioControl::ReportNoSound(int kind, const QString& why) {
    // The reason is for the developer's eye; the operator reads what is missing.
    qDebug("no sound: %s", qPrintable(why));
    const auto bit = static_cast<unsigned>(kind);
    // Without a server every part fails: that is one thing to say.
    if ((m_reported & bit) || (m_reported & NoServer))
        return;
    m_reported |= bit;
    QString text;
    switch (bit) {
    case NoServer:
        text = QStringLiteral("No sound: no sound server.");
        break;
    case NoOutput:
        text = QStringLiteral("No sound output: live audio is not played.");
        break;
    default:
        text = QStringLiteral("No microphone: nothing is sent.");
        break;
    }
    if (m_statusText)
        m_statusText(text);
}
