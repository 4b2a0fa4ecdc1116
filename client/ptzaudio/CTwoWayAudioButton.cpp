#include "ptzaudio/CTwoWayAudioButton.h"

CTwoWayAudioButton::CTwoWayAudioButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    connect(this, &QPushButton::clicked, this, &CTwoWayAudioButton::Toggle);
}

void CTwoWayAudioButton::Toggle() {
    if (!m_sending) {
        if (!m_hooks.canSend || !m_hooks.canSend())
            return;
        if (m_hooks.start)
            m_hooks.start();
        setText(QStringLiteral("Stop Sending"));
        m_sending = true;
    } else {
        m_sending = false;
        if (m_hooks.stop)
            m_hooks.stop();
        setText(QStringLiteral("Send"));
    }
    setAccessibleName(text());
}
