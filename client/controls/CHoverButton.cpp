#include "controls/CHoverButton.h"

#include "ClientArtwork.h"
#include "ClientBitmaps.h"
#include "controls/HoverButtonAccessible.h"
#include "dialogs/AccessibleNames.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

CHoverButton::CHoverButton(QWidget* parent) : QAbstractButton(parent) {
    HoverButtonAccessible::InstallFactory();
    setCheckable(true);
    setMouseTracking(true);
    const QCursor cursor = ClientBitmaps::LoadCursor(IDCUR_HAND);
    setCursor(cursor);
}

CHoverButton::Frame CHoverButton::FrameFor(bool latched, bool focused, bool pressed, bool enabled,
                                           bool hover) {
    if (latched || focused || pressed)
        return FramePressed;
    if (!enabled)
        return FrameDisabled;
    if (hover)
        return FrameHover;
    return FrameNormal;
}

CHoverButton::Frame CHoverButton::CurrentFrame() const {
    return FrameFor(isChecked(), hasFocus(), isDown(), isEnabled(), m_hover);
}

bool CHoverButton::LoadStripBitmap(int bitmapId) {
    const QPixmap strip = ClientBitmaps::Load(bitmapId);
    if (strip.isNull())
        return false;
    SetStrip(strip);
    return true;
}

void CHoverButton::SetStrip(const QPixmap& strip) {
    m_strip = strip;
    const QSize logical = strip.deviceIndependentSize().toSize();
    m_frameSize = QSize(logical.width() / 4, logical.height());
    resize(m_frameSize);
    raise();
    update();
}

QSize CHoverButton::sizeHint() const {
    return m_frameSize.isValid() ? m_frameSize : QSize(24, 24);
}

void CHoverButton::SetToolTipText(const QString& text, bool activate) {
    if (text.isEmpty())
        return;
    // Tooltips drop the mnemonic marks of the texts they share with the menu ("&16 Divisions").
    m_toolTip = AccessibleNames::StripMnemonic(text);
    m_toolTipActive = activate;
    setToolTip(activate ? m_toolTip : QString());
    // The picture is all the button shows, so the tooltip is its name for screen readers, whether
    // or not it pops up; a name someone set on purpose stays.
    if (accessibleName().isEmpty() || accessibleName() == m_nameFromToolTip) {
        m_nameFromToolTip = m_toolTip;
        setAccessibleName(m_toolTip);
    }
}

void CHoverButton::Latch() {
    setChecked(true);
    update();
}

void CHoverButton::Unlatch() {
    setChecked(false);
    update();
}

void CHoverButton::nextCheckState() {
    // A click is a command; the owner decides whether the button stays latched.
}

void CHoverButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int frame = CurrentFrame();
    if (!m_strip.isNull()) {
        const qreal ratio = m_strip.devicePixelRatio();
        const QRectF source(frame * m_frameSize.width() * ratio, 0, m_frameSize.width() * ratio,
                            m_frameSize.height() * ratio);
        painter.drawPixmap(QRectF(QPointF(0, 0), QSizeF(m_frameSize)), m_strip, source);
        return;
    }
    // Without a strip the button still shows its text and state, so a missing picture is visible
    // rather than an empty hole.
    const QColor face = frame == FramePressed ? QColor(0x3a, 0x3f, 0x45)
                        : frame == FrameHover ? QColor(0x6f, 0x78, 0x80)
                                              : QColor(0x55, 0x5b, 0x62);
    painter.fillRect(rect(), face);
    painter.setPen(frame == FrameDisabled ? QColor(0x80, 0x86, 0x8c) : QColor(0xf0, 0xf0, 0xf0));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

void CHoverButton::StartHover() {
    // The first move over the button asks for hover and leave notice; the hover itself comes
    // at once (the hover time is one millisecond).
    if (m_tracking)
        return;
    m_tracking = true;
    m_hover = true;
    update();
}

void CHoverButton::enterEvent(QEnterEvent* e) {
    StartHover();
    QAbstractButton::enterEvent(e);
}

void CHoverButton::mouseMoveEvent(QMouseEvent* e) {
    if (rect().contains(e->position().toPoint()))
        StartHover();
    QAbstractButton::mouseMoveEvent(e);
}

void CHoverButton::leaveEvent(QEvent* e) {
    m_tracking = false;
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(e);
}

void CHoverButton::mousePressEvent(QMouseEvent* e) {
    QAbstractButton::mousePressEvent(e);
    if (e->button() == Qt::LeftButton)
        m_leftPressed = isDown();
}

void CHoverButton::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !m_leftPressed) {
        QAbstractButton::mouseReleaseEvent(e);
        update();
        return;
    }
    // The press captured the mouse, so the release is a command wherever the pointer went; the
    // base class would drop a release outside the button.
    m_leftPressed = false;
    setDown(false);
    e->accept();
    update();
    QPointer<CHoverButton> guard(this);
    emit released();
    if (guard && isEnabled())
        emit clicked(isChecked());
}

void CHoverButton::focusInEvent(QFocusEvent* e) {
    QAbstractButton::focusInEvent(e);
    update();
}

void CHoverButton::focusOutEvent(QFocusEvent* e) {
    QAbstractButton::focusOutEvent(e);
    update();
}

void CHoverButton::changeEvent(QEvent* e) {
    if (e->type() == QEvent::EnabledChange) {
        if (!isEnabled()) {
            m_hover = false;
            m_tracking = false;
            m_leftPressed = false;
        }
        update();
    }
    QAbstractButton::changeEvent(e);
}
