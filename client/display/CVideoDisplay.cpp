/*
 * Runs the stale check of the live pictures and paints its marks. WatchStale arms a single-shot
 * timer, CheckStale has the subclass's MarkStale do the marking and re-arms the timer with the
 * wait it returns, and DrawDueMarks paints on the composition handed to it.
 */
#include "display/CVideoDisplay.h"

#include "display/StaleMark.h"

#include <QPainter>
#include <QTimer>
#include <chrono>

CVideoDisplay::CVideoDisplay(const QString& name, SharedState& state)
    : CDisplayThread(name), m_divisionsState(state), m_stale(state) {}

std::int64_t CVideoDisplay::NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void CVideoDisplay::OnThreadStart() {
    // Made here rather than in the constructor, because a QTimer belongs to the thread that
    // creates it and may only be started there.
    m_staleTimer = new QTimer;
    m_staleTimer->setSingleShot(true);
    QObject::connect(m_staleTimer, &QTimer::timeout, m_staleTimer, [this] { CheckStale(); });
}

void CVideoDisplay::OnThreadEnd() {
    delete m_staleTimer;
    m_staleTimer = nullptr;
}

void CVideoDisplay::WatchStale() {
    // A picture just drawn is stale at the earliest kStaleMs from now; a check already armed comes
    // sooner, and looks again for whatever was drawn meanwhile.
    if (m_staleTimer && !m_staleTimer->isActive())
        m_staleTimer->start(static_cast<int>(StaleWatch::kStaleMs));
}

void CVideoDisplay::CheckStale() {
    const std::int64_t next = MarkStale();
    // A negative answer leaves the timer unarmed until WatchStale runs again. A wait beyond an
    // hour is cut to 3,600,000 ms; the early check merely asks again.
    if (next >= 0 && m_staleTimer)
        m_staleTimer->start(static_cast<int>(std::min<std::int64_t>(next, 60 * 60 * 1000)));
}

QRect CVideoDisplay::DrawDueMarks(QImage& image, std::int64_t now) {
    const std::vector<StaleWatch::Mark> marks = Stale().Due(now);
    if (marks.empty())
        return {};
    QRect changed;
    QPainter painter(&image);
    for (const StaleWatch::Mark& mark : marks) {
        const QRect target = ToImage(m_divisionsState.divisions[mark.division].rect.Load());
        if (!target.isEmpty())
            changed |= ToScreen(StaleMark::Draw(painter, target, mark.seconds));
    }
    return changed;
}
