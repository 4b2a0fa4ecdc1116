#include "logs/CDlgLogViewer.h"

#include "ClientStrings.h"
#include "ClientTemplates.h"
#include "LogTemplates.h"
#include "app/MessagePosting.h"
#include "app/SharedState.h"
#include "controls/CMessageBox.h"
#include "controls/CReportListCtrl.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QDateTimeEdit>
#include <QLabel>

namespace {
const QString kHeadings = QStringLiteral("No,50;Camera,70;Date time,150;Description,300");

QDateTimeEdit* Picker(const CSkinDialog& dialog, int id) {
    return dialog.Get<QDateTimeEdit>(id);
}
} // namespace

CDlgLogViewer::CDlgLogViewer(QObject* window, LogViewerHooks hooks, QWidget* parent)
    : CSkinDialog(kLogViewerTemplate, parent), m_window(window), m_hooks(std::move(hooks)) {
    // A caption without a close box: the viewer ends with its Close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(false);
    m_messages.On(WM_LOG_DATA, [this](AppMessage& m) { OnLogData(m); });
}

bool CDlgLogViewer::event(QEvent* e) {
    if (m_messages.Dispatch(e, *this))
        return true;
    return CSkinDialog::event(e);
}

CReportListCtrl* CDlgLogViewer::List() const {
    return Get<CReportListCtrl>(IDC_LOG_LIST);
}

bool CDlgLogViewer::OnInitDialog() {
    CReportListCtrl* list = List();
    list->SetHeadings(kHeadings);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(list, &QTreeWidget::itemDoubleClicked, this, [this] { OnGoToTimeline(); });

    for (int id : {IDC_LOG_START_DATE, IDC_LOG_END_DATE}) {
        QDateTimeEdit* date = Picker(*this, id);
        date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        date->setCalendarPopup(true);
    }
    for (int id : {IDC_LOG_START_TIME, IDC_LOG_END_TIME})
        Picker(*this, id)->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    const QDateTime initial = m_initialTime.isValid() ? m_initialTime : QDateTime::currentDateTime();
    for (int id : {IDC_LOG_START_DATE, IDC_LOG_START_TIME, IDC_LOG_END_DATE, IDC_LOG_END_TIME})
        Picker(*this, id)->setDateTime(initial);

    const auto onClick = [this](int id, void (CDlgLogViewer::*action)()) {
        if (auto* button = Get<QAbstractButton>(id))
            connect(button, &QAbstractButton::clicked, this, [this, action] { (this->*action)(); });
    };
    onClick(IDC_LOG_SEARCH, &CDlgLogViewer::OnSearch);
    onClick(IDC_LOG_GO_TO_TIMELINE, &CDlgLogViewer::OnGoToTimeline);
    onClick(IDC_LOG_NEXT_PAGE, &CDlgLogViewer::OnNextPage);
    onClick(IDC_LOG_PREVIOUS_PAGE, &CDlgLogViewer::OnPreviousPage);

    m_model.Clear();
    UpdatePageButtons();
    return true;
}

int CDlgLogViewer::CameraCount() const {
    return m_hooks.cameraCount ? m_hooks.cameraCount() : 16;
}

bool CDlgLogViewer::RefuseWhilePlaying() {
    if (!m_hooks.playing || !m_hooks.playing())
        return false;
    CMessageBox::Show(this, ClientStrings::Load(IDS_STOP_PLAYBACK_FIRST), SharedState::AppTitle(),
                      QMessageBox::Ok, QMessageBox::Warning);
    return true;
}

void CDlgLogViewer::OnSearch() {
    if (!Control(IDC_LOG_SEARCH)->isEnabled() || RefuseWhilePlaying())
        return;
    const QDateTime start(Picker(*this, IDC_LOG_START_DATE)->date(),
                          Picker(*this, IDC_LOG_START_TIME)->time());
    const QDateTime end(Picker(*this, IDC_LOG_END_DATE)->date(), Picker(*this, IDC_LOG_END_TIME)->time());
    if (!(start < end)) {
        CMessageBox::Show(this, ClientStrings::Load(IDS_START_BEFORE_END), SharedState::AppTitle(),
                          QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    if (m_inProgress)
        return;
    m_start = start;
    m_end = end;
    SetSearchControlsEnabled(false);
    m_model.Clear();
    m_inProgress = true;
    List()->DeleteAllItems();
    UpdatePageButtons();
    // The recorder reads on its own thread; the rows come as its answers arrive.
    SetStatus(QStringLiteral("Reading the recorder's log..."));
    m_query = m_hooks.query ? m_hooks.query(m_start, m_end) : 0;
    if (m_query == 0)
        QueryEnded(0, false);
}

void CDlgLogViewer::OnLogData(AppMessage& m) {
    std::optional<LogItem> item = m.TakePayload<LogItem>();
    // Items of a search that was replaced, or of none, have no place in this list.
    if (!item || !m_inProgress || m.WParam() != m_query)
        return;
    if (m_model.Add(*item, CameraCount()))
        List()->AddItem(RowTexts(*item));
    UpdatePageButtons();
}

void CDlgLogViewer::QueryEnded(unsigned query, bool complete) {
    if (!m_inProgress || query != m_query)
        return;
    m_inProgress = false;
    SetSearchControlsEnabled(true);
    SetStatus(complete ? QString()
                       : QStringLiteral("The recorder's log could not be read to the end: this list is "
                                        "incomplete."));
    UpdatePageButtons();
}

void CDlgLogViewer::ShowPage() {
    CReportListCtrl* list = List();
    list->setUpdatesEnabled(false);
    list->DeleteAllItems();
    for (int i = m_model.PageFirst(); i < m_model.PageEnd(); ++i)
        list->AddItem(RowTexts(m_model.Item(i)));
    list->setUpdatesEnabled(true);
    UpdatePageButtons();
}

void CDlgLogViewer::OnNextPage() {
    if (m_model.NextPage())
        ShowPage();
}

void CDlgLogViewer::OnPreviousPage() {
    if (m_model.PreviousPage())
        ShowPage();
}

void CDlgLogViewer::UpdatePageButtons() {
    Control(IDC_LOG_PREVIOUS_PAGE)->setEnabled(m_model.HasPreviousPage());
    Control(IDC_LOG_NEXT_PAGE)->setEnabled(m_model.HasNextPage());
}

void CDlgLogViewer::SetSearchControlsEnabled(bool enabled) {
    for (int id : {int(IDC_LOG_SEARCH), int(IDC_LOG_GO_TO_TIMELINE), int(IDOK), int(IDC_LOG_LIST)})
        Control(id)->setEnabled(enabled);
}

void CDlgLogViewer::SetStatus(const QString& text) {
    auto* status = Get<QLabel>(IDC_LOG_STATUS);
    status->setText(text);
    // Screen readers read the line by its name and what it says as its description.
    status->setAccessibleDescription(text);
    status->setVisible(!text.isEmpty());
}

QString CDlgLogViewer::StatusText() const {
    const auto* status = Get<QLabel>(IDC_LOG_STATUS);
    return status->isHidden() ? QString() : status->text();
}

void CDlgLogViewer::OnGoToTimeline() {
    if (RefuseWhilePlaying())
        return;
    const QList<QTreeWidgetItem*> selected = List()->selectedItems();
    if (selected.isEmpty())
        return;
    const QDateTime at = DateOfDateText(selected.first()->text(2));
    if (!at.isValid()) {
        SetStatus(QStringLiteral("This entry's date is not valid; it has no place on the timeline."));
        return;
    }
    PostToWindow(m_window, WM_LOG_GOTO, 0, 0, MakePayload<QDateTime>(at));
}

void CDlgLogViewer::OnClose() {
    if (m_closing)
        return;
    m_closing = true;
    List()->DeleteAllItems();
    PostToWindow(m_window, WM_LOG_VIEWER_CLOSE);
}

void CDlgLogViewer::closeEvent(QCloseEvent* e) {
    OnClose();
    // Hidden at once; the main window deletes it when its message comes.
    e->accept();
    hide();
}
