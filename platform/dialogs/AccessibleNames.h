#pragma once

#include <QString>

// What screen readers call a control, derived from the texts the program already shows: a
// tooltip or menu text without its mnemonic mark, a caption without its layout spaces and colon.
namespace AccessibleNames {

// "&Live Mode" reads "Live Mode"; "&&" is a literal ampersand.
QString StripMnemonic(const QString& text);

// The name a caption label gives the control it stands before: "  Speed" reads "Speed",
// "User &Name:" reads "User Name".
QString FromCaption(const QString& caption);

} // namespace AccessibleNames
