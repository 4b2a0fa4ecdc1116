#include "search/CTimeBarButton.h"

#include "ClientArtwork.h"
#include "ClientBitmaps.h"

#include <QPainter>

namespace {
constexpr QSize kSize(77, 19);
// The caption starts right of the picture's state light.
constexpr int kCaptionLeft = 14;
} // namespace

CTimeBarButton::CTimeBarButton(QWidget* parent) : QAbstractButton(parent) {
    m_pressedPicture = ClientBitmaps::Load(IDB_CAMERA_BUTTON_PRESSED);
    SetBitmap(IDB_CAMERA_BUTTON_RELEASED);
    resize(kSize);
}

void CTimeBarButton::SetBitmap(int bitmapId) {
    if (bitmapId == m_bitmapId)
        return;
    m_bitmapId = bitmapId;
    m_picture = bitmapId == IDB_CAMERA_BUTTON_PRESSED ? m_pressedPicture : ClientBitmaps::Load(bitmapId);
    update();
}

QSize CTimeBarButton::sizeHint() const {
    return kSize;
}

void CTimeBarButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool down = isDown();
    p.drawPixmap(0, 0, down ? m_pressedPicture : m_picture);
    p.setPen(isEnabled() ? palette().color(QPalette::ButtonText) : QColor(0x80, 0x80, 0x80));
    const QRect caption = rect().adjusted(kCaptionLeft, 0, -2, 0).translated(down ? 1 : 0, down ? 1 : 0);
    p.drawText(caption, Qt::AlignLeft | Qt::AlignVCenter, text());
    if (hasFocus()) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect().adjusted(2, 2, -3, -3));
    }
}
