#pragma once

#include <QString>

// The folder of the running program, beside which the client keeps Configuration/, the Backup
// staging folder, the disc job file and its help.
namespace ProgramFolder {
QString Path();
QString Configuration();
// Tests run the program's logic from a folder of their own.
void SetForTests(const QString& folder);
} // namespace ProgramFolder
