#pragma once
// The folder of the kiln program: the job file, kiln.ini and "Logs" lie there.

#include <QString>

namespace KilnFolder {
QString Path();
// Tests run the burner's logic from a folder of their own; an empty text restores the default.
void SetForTests(const QString& folder);
} // namespace KilnFolder
