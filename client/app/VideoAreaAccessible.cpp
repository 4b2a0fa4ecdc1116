/*
 * Answers accessibility queries about the live layout: Qt calls the factory for a widget, and the
 * interface it gets makes one child per division the first time that child is asked for. A child
 * keeps its index and a pointer to the area, and sends questions about place and description back
 * there, so a layout change needs no update of the children. Each answer checks the index against
 * the current count, then maps it to the record on show. Registered children live until the area's
 * interface is destroyed.
 */
#include "app/VideoAreaAccessible.h"

#include "app/CVideoAreaWidget.h"
#include "app/FixedText.h"
#include "app/SharedState.h"
#include "display/StaleMark.h"

namespace {

// Qt tries the object's own class name first and then those of its base classes, so a null answer
// leaves the object to another factory or to a base class.
QAccessibleInterface* VideoAreaFactory(const QString& className, QObject* object) {
    if (className != QLatin1String("CVideoAreaWidget"))
        return nullptr;
    auto* area = qobject_cast<CVideoAreaWidget*>(object);
    return area ? new VideoAreaAccessible(area, area->State()) : nullptr;
}

} // namespace

// One division: no widget of its own, so it answers for itself and asks the area for the layout.
class VideoAreaAccessible::Division : public QAccessibleInterface {
public:
    Division(const VideoAreaAccessible* area, int index) : m_area(area), m_index(index) {}

    // A division beyond the current layout (16 shrunk to 4) stays registered but is no child.
    bool isValid() const override { return m_area->isValid() && m_index < m_area->DivisionCount(); }
    // With no QObject behind it, Qt can't find a division through an object, which is why child()
    // registers it by hand.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_area->window(); }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return const_cast<VideoAreaAccessible*>(m_area); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text t) const override {
        switch (t) {
        case QAccessible::Name:
            return QStringLiteral("Division %1").arg(m_index + 1);
        case QAccessible::Description:
            return m_area->DivisionDescription(m_index);
        default:
            return QString();
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return m_area->DivisionRect(m_index); }
    QAccessible::Role role() const override { return QAccessible::Graphic; }
    // Starts from the area's state, so a hidden or disabled area makes its divisions so too. The
    // focus bits are cleared because keyboard focus belongs to the widget, not to one of its
    // divisions.
    QAccessible::State state() const override {
        QAccessible::State s = m_area->state();
        s.focusable = false;
        s.focused = false;
        return s;
    }

private:
    const VideoAreaAccessible* m_area;
    int m_index;
};

VideoAreaAccessible::VideoAreaAccessible(CVideoAreaWidget* area, const SharedState& state)
    : QAccessibleWidget(area, QAccessible::Pane), m_state(state), m_children(kDivisionCount, 0) {}

// Each child points back at this object, so the registered ones must go with it. An id of 0 was
// never asked for and has nothing to delete.
VideoAreaAccessible::~VideoAreaAccessible() {
    for (QAccessible::Id id : m_children)
        if (id)
            QAccessible::deleteAccessibleInterface(id);
}

void VideoAreaAccessible::InstallFactory() {
    static const bool installed = (QAccessible::installFactory(&VideoAreaFactory), true);
    (void)installed;
}

// The count is loaded once, so the tests and the result agree even if the layout changes
// meanwhile. A stored 0 gives 1, and the upper limit keeps any index below the result inside
// m_children.
int VideoAreaAccessible::DivisionCount() const {
    const int count = m_state.liveDivisionCount.load();
    return count < 1 ? 1 : count > kDivisionCount ? kDivisionCount : count;
}

// With four divisions, index 2 reads record 2. With one division and 5 zoomed, index 0 reads
// record 5; a zoomed value out of range falls back to the index.
int VideoAreaAccessible::RecordOf(int index) const {
    if (DivisionCount() == 1) {
        const int zoomed = m_state.liveZoomedDivision.load();
        if (zoomed >= 0 && zoomed < kDivisionCount)
            return zoomed;
    }
    return index;
}

QRect VideoAreaAccessible::DivisionRect(int index) const {
    if (index < 0 || index >= DivisionCount())
        return QRect();
    const WinRect r = m_state.divisions[RecordOf(index)].rect.Load();
    // Built from width and height because QRect counts its right edge as the last pixel: left 0
    // and right 320 give a width of 320, ending at pixel 319.
    QRect screen(r.left, r.top, r.Width(), r.Height());
    // The RGB display keeps its rectangles in the window's client coordinates (below the 20-pixel
    // menu bar) except over the whole screen; the hit tests undo the same offset.
    if (m_state.Display() == DisplayMode::Rgb && m_state.Mode() != ViewMode::FullScreen)
        screen.translate(m_state.windowOrigin.left, m_state.windowOrigin.top + 20);
    return screen;
}

QString VideoAreaAccessible::DivisionDescription(int index) const {
    if (index < 0 || index >= DivisionCount())
        return QString();
    const LiveDivision& division = m_state.divisions[RecordOf(index)];
    const int slot = division.slot.load();
    if (!division.assigned.load() || slot < 0 || slot >= kChannelSlots)
        return QStringLiteral("No camera");
    // Camera nodes are made and freed on this (the user-interface) thread.
    const CameraNode* node = m_state.cameraNodes[slot].load();
    if (!node)
        return QStringLiteral("No camera");
    const QString camera = Field(node->name);
    const RecorderEntry* recorder = node->recorderSlot >= 0 && node->recorderSlot < kMaxRecorders
                                        ? m_state.recorders[node->recorderSlot].load()
                                        : nullptr;
    // Both names go into one arg() call, so a "%1" inside a camera name is not taken for a
    // placeholder.
    const QString shown = recorder ? QStringLiteral("%1, %2").arg(camera, Field(recorder->name)) : camera;
    // The mark the display draws over a picture that stopped coming, read with the division.
    const int stale = division.staleSeconds.load();
    // A negative value means no mark; 0 seconds already gets one.
    return stale >= 0 ? QStringLiteral("%1, %2").arg(shown, StaleMark::Text(stale)) : shown;
}

int VideoAreaAccessible::childCount() const {
    return DivisionCount();
}

// Registration hands the new object to Qt and yields its id. Later calls look up the same id, so a
// division keeps one interface, which indexOfChild() can compare by pointer.
QAccessibleInterface* VideoAreaAccessible::child(int index) const {
    if (index < 0 || index >= DivisionCount())
        return nullptr;
    QAccessible::Id& id = m_children[index];
    if (!id)
        id = QAccessible::registerAccessibleInterface(new Division(this, index));
    return QAccessible::accessibleInterface(id);
}

// Compares only with children already made and creates none. A child beyond the current layout
// gives -1, even though it is still registered.
int VideoAreaAccessible::indexOfChild(const QAccessibleInterface* child) const {
    for (int i = 0; child && i < DivisionCount(); ++i)
        if (m_children[i] && QAccessible::accessibleInterface(m_children[i]) == child)
            return i;
    return -1;
}

QAccessibleInterface* VideoAreaAccessible::childAt(int x, int y) const {
    // The lower index wins on a shared border, as in the hit tests.
    for (int i = 0; i < DivisionCount(); ++i)
        if (DivisionRect(i).contains(x, y))
            return child(i);
    return nullptr;
}
