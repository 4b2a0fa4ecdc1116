#pragma once

#include <QGroupBox>
#include <functional>

// A frame that carries the controls lying inside it: enabling, showing, hiding or moving the frame
// does the same to them. A control is inside when its whole rectangle lies within the frame's;
// the controls are looked for among the frame's siblings each time, so controls added later
// belong to it as well.
class CGroupFrame : public QGroupBox {
    Q_OBJECT
public:
    explicit CGroupFrame(const QString& title = QString(), QWidget* parent = nullptr);

    static bool Contains(const QRect& frame, const QRect& control);

    // The sibling widgets inside the frame's rectangle, in z-order from the bottom.
    QList<QWidget*> Contents() const;

    // Shows or hides the controls inside, then the frame again as it was.
    void ShowContents(bool show);

    // Enables or disables the frame and the controls inside, also when the frame already is in
    // that state (a frame disabled by its template still takes its controls along).
    void SetGroupEnabled(bool enabled);

    // Moves the frame and the controls inside it. A visible frame carries its controls however it
    // is moved; a hidden one gets no move notice, so code that moves hidden frames uses this.
    void MoveTo(const QPoint& to);

    // Run after every paint of the frame; the main window uses it to ask the display for a
    // refresh while it searches, since the frame is painted over the video.
    void SetPaintHook(std::function<void()> hook) { m_paintHook = std::move(hook); }

    void setVisible(bool visible) override;

protected:
    void changeEvent(QEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    QList<QWidget*> ContentsOf(const QRect& area) const;

    std::function<void()> m_paintHook;
    bool m_ownMove = false;
    // The frame's own enabled state (not the one it inherits from its parent), so that only
    // enabling or disabling the frame itself reaches the controls inside.
    bool m_ownEnabled = true;
};
