#include "controls/COffscreenDC.h"

COffscreenDC::COffscreenDC(QPainter& target, const QRect& clip)
    : m_target(target), m_clip(clip.normalized()),
      m_image(m_clip.size().expandedTo(QSize(1, 1)), QImage::Format_RGB32) {
    m_image.fill(Qt::black);
    m_painter.begin(&m_image);
    m_painter.translate(-m_clip.topLeft());
}

COffscreenDC::~COffscreenDC() {
    Flush();
}

void COffscreenDC::Flush() {
    if (m_flushed)
        return;
    m_flushed = true;
    m_painter.end();
    if (!m_clip.isEmpty())
        m_target.drawImage(m_clip.topLeft(), m_image);
}
