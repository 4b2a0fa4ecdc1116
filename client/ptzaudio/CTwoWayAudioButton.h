#pragma once

#include <QPushButton>
#include <functional>

// "Send" on the audio page: each click toggles talking to the active recorder's site, between
// "Send" and "Stop Sending". Clicks with no recorder connected change nothing.
class CTwoWayAudioButton : public QPushButton {
    Q_OBJECT
public:
    struct Hooks {
        std::function<bool()> canSend; // a recorder is active
        std::function<void()> start;
        std::function<void()> stop;
    };

    CTwoWayAudioButton(const QString& text, QWidget* parent);
    void SetHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    bool Sending() const { return m_sending; }

private:
    void Toggle();

    Hooks m_hooks;
    bool m_sending = false;
};
