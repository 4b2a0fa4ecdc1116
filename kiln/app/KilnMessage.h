#pragma once
// kiln's own window message: posted by the dialog to itself when it has been set up, so that
// the burn starts once the window runs its message loop.

#include <QEvent>

inline constexpr int WM_START_BURN = 0x207B;

class KilnMessage : public QEvent {
public:
    static QEvent::Type EventType() {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    explicit KilnMessage(int id) : QEvent(EventType()), id_(id) {}
    int Id() const { return id_; }

private:
    int id_;
};
