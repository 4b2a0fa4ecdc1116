#pragma once

#include <QAbstractButton>
#include <QPixmap>

// A picture button drawn from a strip of four frames side by side: 0 latched, focused or pressed;
// 1 disabled; 2 normal; 3 under the pointer. It lights up while the pointer is over it, can stay
// pressed (latched) whatever the pointer does, and sends its click on the release of the left
// button even when the pointer has left it meanwhile. The click is the clicked() signal; the
// owner maps it to the command of the button's control id.
//
// The latch is the checked state, so owners that treat the button as a checkable QAbstractButton
// keep working; a click never toggles it, only Latch/Unlatch (or setChecked) do.
class CHoverButton : public QAbstractButton {
    Q_OBJECT
public:
    enum Frame { FramePressed = 0, FrameDisabled = 1, FrameNormal = 2, FrameHover = 3 };

    explicit CHoverButton(QWidget* parent = nullptr);

    // The frame drawn for a state; the first rule that holds wins.
    static Frame FrameFor(bool latched, bool focused, bool pressed, bool enabled, bool hover);

    // Loads a strip by bitmap resource id; false when there is no such bitmap. The button
    // takes the size of one frame (a quarter of the strip's width) without moving, and goes above
    // its siblings.
    bool LoadStripBitmap(int bitmapId);
    void SetStrip(const QPixmap& strip);

    // Nothing for an empty text; otherwise the tooltip shows the text while active, and the text
    // (without its mnemonic mark) names the button for screen readers unless a name was set.
    void SetToolTipText(const QString& text, bool activate = true);

    void Latch();
    void Unlatch();
    bool IsLatched() const { return isChecked(); }
    bool IsHovered() const { return m_hover; }

    // The frame the next paint draws.
    Frame CurrentFrame() const;
    QSize FrameSize() const { return m_frameSize; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void changeEvent(QEvent* e) override;
    void nextCheckState() override;

private:
    void StartHover();

    bool m_hover = false;
    QSize m_frameSize;
    QPixmap m_strip;
    bool m_tracking = false;    // hover and leave tracking requested
    bool m_leftPressed = false; // a left press began on the button and is not released yet
    QString m_toolTip;
    bool m_toolTipActive = false;
    QString m_nameFromToolTip; // the accessible name the tooltip gave, replaced by the next one
};
