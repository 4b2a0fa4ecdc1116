#pragma once

// Qt reports a top-level window that is a plain QWidget (not a QDialog or QMainWindow) with the
// filler role, so screen readers do not take it for a window: they neither announce it nor read
// its title. The factory installed here gives such windows the window role; dialogs keep theirs.
namespace PlainWindowAccessible {

// Later calls do nothing. Call once the application exists and before the window is shown.
void InstallFactory();

} // namespace PlainWindowAccessible
