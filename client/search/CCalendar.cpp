#include "search/CCalendar.h"

#include "SearchTemplates.h"
#include "app/MessagePosting.h"
#include "controls/CHoverButton.h"
#include "controls/COffscreenDC.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStringList>
#include <QThread>

namespace {

// The grid fills the main window's calendar area, 166 x 182 pixels. The calendar's classic grid,
// cells of 25 x 20 pixels from x = 25 and y = 50, would need about 200 x 170 and run past the
// area's right edge, so the cells are 22 x 21 from x = 6: the grid ends at x = 160, where the
// next-month button ends, and at y = 176. The weekday names are centred over their columns, in a
// font that shrinks with the cells, so that "Wed" keeps clear of its neighbours.
constexpr int kGridLeft = 6;
constexpr int kGridTop = 50;
constexpr int kCellWidth = 22;
constexpr int kCellHeight = 21;
constexpr int kHeaderY = 33;
constexpr int kHeaderCellHeight = 12;
constexpr int kTitleCellHeight = 16;
constexpr int kDayCellHeight = 15;

const QColor kFill(187, 189, 191);
const QColor kGrey(128, 128, 128);
const QColor kTitleText(255, 0, 0);
const QColor kMarkPen(128, 0, 0);
const QColor kMarkBrush(0, 128, 0);
const QColor kSelectionPen(255, 0, 0);
const QColor kDayText(26, 23, 104);
const QColor kOtherMonthText(84, 152, 163);
const QColor kRecordedText(255, 0, 0);
const QColor kRecordedSelectedText(255, 255, 255);

const char* const kWeekdays[RecordingCalendarModel::kColumns] = {"Sun", "Mon", "Tue", "Wed",
                                                                 "Thu", "Fri", "Sat"};
const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// An "Arial" request gives the height of the character cell (ascent and descent), not the em:
// the font meant is the largest whose cell fits.
QFont ArialForCell(int cellHeight, int weight) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(static_cast<QFont::Weight>(weight));
    for (int em = cellHeight; em > 1; --em) {
        font.setPixelSize(em);
        const QFontMetrics metrics(font);
        if (metrics.ascent() + metrics.descent() <= cellHeight)
            break;
    }
    return font;
}

// Text whose top edge is at y and whose horizontal centre is at x.
void DrawCentredText(QPainter& p, int x, int y, const QString& text) {
    p.drawText(QRect(x - 100, y, 200, 100), Qt::AlignHCenter | Qt::AlignTop, text);
}

// An ellipse inside the rectangle whose right and bottom edges lie outside it, pen included.
void DrawEllipse(QPainter& p, const QRect& box, const QColor& pen, const QColor& brush) {
    p.setPen(QPen(pen, 1));
    p.setBrush(brush);
    p.drawEllipse(box.adjusted(0, 0, -1, -1));
}

} // namespace

CCalendar::CCalendar(QWidget* parent) : CSkinDialog(kCalendarTemplate, parent) {
    setWindowFlags(Qt::Widget);
    setObjectName(QStringLiteral("Calendar"));
    setAccessibleName(QStringLiteral("Calendar"));
    Create();
    Refresh();
}

bool CCalendar::OnInitDialog() {
    auto* previous = Get<CHoverButton>(IDC_CALENDAR_PREVIOUS);
    auto* next = Get<CHoverButton>(IDC_CALENDAR_NEXT);
    if (!previous || !next)
        return false;
    connect(previous, &QAbstractButton::clicked, this, [this] { OnPreviousMonth(); });
    connect(next, &QAbstractButton::clicked, this, [this] { OnNextMonth(); });
    return true;
}

QRect CCalendar::CellRect(int cell) {
    const int row = cell / RecordingCalendarModel::kColumns;
    const int column = cell % RecordingCalendarModel::kColumns;
    return QRect(kGridLeft + kCellWidth * column, kGridTop + kCellHeight * row, kCellWidth, kCellHeight);
}

int CCalendar::CellAt(const QPoint& point) {
    for (int i = 0; i < RecordingCalendarModel::kCells; ++i)
        if (CellRect(i).contains(point))
            return i;
    return -1;
}

QString CCalendar::MonthAbbreviation(int month) {
    if (month < 1 || month > 12)
        return QString();
    return QString::fromLatin1(kMonths[month - 1]);
}

QString CCalendar::Title() const {
    return QStringLiteral("%1 %2").arg(MonthAbbreviation(DisplayedMonth())).arg(DisplayedYear());
}

void CCalendar::SetRecorderDate(const _sDVR_DTIME& date) {
    SetDate(QDate(date.year, date.month, date.day));
}

void CCalendar::SetDate(const QDate& date) {
    m_model.SetDate(date);
    Refresh();
}

void CCalendar::ClearRecordedDays() {
    m_model.ClearRecordedDays();
    Refresh();
}

void CCalendar::AddRecordedDay(const QDate& day) {
    m_model.AddRecordedDay(day);
    // A connection thread never touches the widget; the repaint goes to the calendar's own thread.
    if (QThread::currentThread() == thread())
        Refresh();
    else
        PostCall(this, [this] { Refresh(); });
}

bool CCalendar::event(QEvent* e) {
    return m_messages.Dispatch(e, *this) || CSkinDialog::event(e);
}

void CCalendar::OnPreviousMonth() {
    if (!m_model.HasMonth())
        return;
    m_model.PreviousMonth();
    Refresh();
    emit monthChanged();
}

void CCalendar::OnNextMonth() {
    if (!m_model.HasMonth())
        return;
    m_model.NextMonth();
    Refresh();
    emit monthChanged();
}

void CCalendar::mouseReleaseEvent(QMouseEvent* e) {
    CSkinDialog::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    switch (m_model.ClickCell(CellAt(e->position().toPoint()))) {
    case RecordingCalendarModel::Click::Ignored:
        return;
    case RecordingCalendarModel::Click::DayChosen:
        Refresh();
        emit dayChosen();
        return;
    case RecordingCalendarModel::Click::DayChosenElsewhere:
        // The month check of the new month ends in the day load of the chosen day.
        Refresh();
        emit monthChanged();
        return;
    }
}

void CCalendar::Refresh() {
    const QString description = Description();
    if (accessibleDescription() != description)
        setAccessibleDescription(description);
    update();
}

QString CCalendar::Description() const {
    if (!m_model.HasMonth())
        return QStringLiteral("No month");
    QString text = Title();
    if (SelectedDay() > 0)
        text += QStringLiteral(", day %1 selected").arg(SelectedDay());
    if (m_model.IsMarkShown())
        text += QStringLiteral(", recorder's date %1").arg(m_model.MarkDay());
    const std::vector<int> recorded = m_model.RecordedDaysShown();
    if (recorded.empty())
        return text + QStringLiteral(". No recorded days.");
    QStringList days;
    for (int day : recorded)
        days << QString::number(day);
    return text + QStringLiteral(". Recorded days: %1.").arg(days.join(QStringLiteral(", ")));
}

void CCalendar::paintEvent(QPaintEvent* e) {
    QPainter target(this);
    COffscreenDC dc(target, e->rect());
    QPainter& p = dc.Painter();
    p.fillRect(e->rect(), kFill);

    // Weekday header and the rule beneath it.
    static const QFont headerFont = ArialForCell(kHeaderCellHeight, 400);
    static const QFont titleFont = ArialForCell(kTitleCellHeight, 600);
    static const QFont dayFont = ArialForCell(kDayCellHeight, 400);
    static const QFont recordedFont = ArialForCell(kDayCellHeight, 600);
    p.setFont(headerFont);
    p.setPen(Qt::black);
    for (int column = 0; column < RecordingCalendarModel::kColumns; ++column) {
        const QRect r = CellRect(column);
        DrawCentredText(p, r.left() + r.width() / 2, kHeaderY, QString::fromLatin1(kWeekdays[column]));
    }
    const QRect first = CellRect(0);
    const QRect last = CellRect(RecordingCalendarModel::kColumns - 1);
    p.setPen(QPen(kGrey, 3, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(first.left() - 2, first.top() - 2, last.left() + last.width() + 2, last.top() - 2);

    // Title between the month buttons, on a grey band that frames them.
    const QWidget* previous = Control(IDC_CALENDAR_PREVIOUS);
    const QWidget* next = Control(IDC_CALENDAR_NEXT);
    if (previous && next) {
        const QRect band(QPoint(previous->x() - 2, previous->y() - 2),
                         QPoint(next->x() + next->width() + 1, next->y() + next->height() + 1));
        p.setPen(QPen(kGrey, 1));
        p.setBrush(kGrey);
        p.drawRect(band.adjusted(0, 0, -1, -1));
        p.setFont(titleFont);
        p.setPen(kTitleText);
        DrawCentredText(p, (previous->x() + next->x() + next->width()) / 2, previous->y() + 2, Title());
    }

    if (m_model.HasMonth()) {
        // The recorder's date, then the search day, each as a ring in its cell raised by 2 pixels.
        if (m_model.IsMarkShown())
            DrawEllipse(p, CellRect(m_model.CellOfDay(m_model.MarkDay())).translated(0, -2), kMarkPen,
                        kMarkBrush);
        if (const int cell = m_model.CellOfDay(SelectedDay()); cell >= 0)
            DrawEllipse(p, CellRect(cell).translated(0, -2), kSelectionPen, kGrey);

        p.setFont(dayFont);
        for (int cell = 0; cell < RecordingCalendarModel::kCells; ++cell) {
            const RecordingCalendarModel::CellDay shown = m_model.DayInCell(cell);
            p.setPen(shown.month == RecordingCalendarModel::CellMonth::Displayed ? kDayText
                                                                                 : kOtherMonthText);
            const QRect r = CellRect(cell);
            DrawCentredText(p, r.left() + r.width() / 2, r.top(), QString::number(shown.day));
        }

        // Recorded days in bold over their plain numbers.
        const std::vector<int> recorded = m_model.RecordedDaysShown();
        p.setFont(recordedFont);
        for (int day : recorded) {
            const int cell = m_model.CellOfDay(day);
            if (cell < 0)
                continue;
            p.setPen(day == SelectedDay() ? kRecordedSelectedText : kRecordedText);
            const QRect r = CellRect(cell);
            DrawCentredText(p, r.left() + r.width() / 2, r.top(), QString::number(day));
        }
    }
    dc.Flush();
}
