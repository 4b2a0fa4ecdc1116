#pragma once
// Search the operator's way in a started window: the Search button, then the recorder's time in
// the date-time picker and the day's recordings in the time bar, which the window waits for
// before anything can be played or backed up.

#include "ClientTemplates.h"
#include "EventLoopWait.h"
#include "app/CMainDialog.h"
#include "app/SharedState.h"
#include "search/CTimeSearchDlg.h"
#include "search/SearchView.h"

#include <QAbstractButton>
#include <QDateTimeEdit>

// True once Search shows the recorder's time and its day map.
inline bool EnterSearchMode(CMainDialog& dialog, const SharedState& state) {
    // The picker shows the recorder's time once Search has begun with its clock; the bar may be
    // enabled before that.
    auto* picker = qobject_cast<QDateTimeEdit*>(dialog.Control(IDC_SEARCH_TIME));
    const QDateTime unset(QDate(2001, 1, 1), QTime(0, 0));
    picker->setDateTime(unset);
    qobject_cast<QAbstractButton*>(dialog.Control(IDC_SEARCH_MODE))->click();
    return state.Mode() == ViewMode::Search &&
           WaitFor([&] { return picker->dateTime() != unset && dialog.Search()->Bar()->isEnabled(); });
}
