#pragma once

#include "app/SharedState.h"
#include "controls/CSkinDialog.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CTwoWayAudio;
class CTwoWayAudioButton;
class CWaveOut;
class QCheckBox;
class QSlider;
class SinkVolume;

// The "Audio" page of the side panel (template 136): the loudspeaker volume, the mute box of the
// live sound, and "Send" to talk to the active recorder's site. It owns the player of the live
// sound, the default output's volume and the two-way audio. Without a sound server the page says
// so once in the status bar and the client goes on without sound. User-interface thread only;
// the sound threads reach it by queued calls.
class CDialogAudioControl : public CSkinDialog {
    Q_OBJECT
public:
    explicit CDialogAudioControl(SharedState& state, QWidget* parent = nullptr);

    // Where the page says that there is no sound (the status bar's hint pane).
    void SetHintText(std::function<void(const QString&)> hint) { m_statusText = std::move(hint); }
    ~CDialogAudioControl() override;

    // One audio frame of the active recorder (WM_AUDIO_PLAYOUT).
    void Play(const std::vector<std::uint8_t>& frame);
    // "Send" is usable in every view but Idle and LocalSetup.
    void SetMode(ViewMode mode);
    // The active recorder changes (null: none): sending stops; "Send" follows the account group.
    void ActiveRecorderChanging(const RecorderEntry* next);

    bool Sending() const;
    CTwoWayAudioButton* SendButton() const { return m_send; }
    QSlider* VolumeSlider() const { return m_slider; }
    QCheckBox* MuteBox() const { return m_mute; }

protected:
    bool OnInitDialog() override;
    QWidget* CreateControl(const ControlTemplate& control, QWidget* parent) override;

private:
    void OnSliderMoved(int position);
    void OnSystemVolume(std::uint32_t volume);
    void OnMuteClicked();
    void ReportNoSound(int kind, const QString& why);

    SharedState& m_state;
    std::function<void(const QString&)> m_statusText;
    QSlider* m_slider = nullptr;
    QCheckBox* m_mute = nullptr;
    CTwoWayAudioButton* m_send = nullptr;
    std::unique_ptr<CWaveOut> m_player;
    std::unique_ptr<SinkVolume> m_volume;
    std::unique_ptr<CTwoWayAudio> m_twoWayAudio;
    bool m_settingSlider = false;
    unsigned m_reported = 0; // the kinds of missing sound already shown
};
