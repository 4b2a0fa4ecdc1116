#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>

// Drawing that reaches the target in one copy: the caller draws, in the target's own coordinates,
// into an image as large as the clip rectangle, and Flush (or the destructor) copies the image to
// the target at the clip rectangle's corner. Off the user-interface thread it may be used over an
// image target (QPainter on QImage is safe on any thread).
class COffscreenDC {
public:
    COffscreenDC(QPainter& target, const QRect& clip);
    ~COffscreenDC();
    COffscreenDC(const COffscreenDC&) = delete;
    COffscreenDC& operator=(const COffscreenDC&) = delete;

    // Paints in the target's coordinates; only the clip rectangle survives.
    QPainter& Painter() { return m_painter; }
    QRect Clip() const { return m_clip; }
    const QImage& Image() const { return m_image; }

    // Copies the drawing to the target once; later calls do nothing.
    void Flush();

private:
    QPainter& m_target;
    QRect m_clip;
    QImage m_image;
    QPainter m_painter;
    bool m_flushed = false;
};
