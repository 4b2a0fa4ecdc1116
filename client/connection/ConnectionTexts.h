#pragma once

#include <QString>
#include <optional>

// What the operator reads when a login fails, by the recorder library's code.
QString LoginFailureText(int sdkCode);

// The reason shown after a recorder closed the connection or the connection broke, from the
// event's code and detail; nothing when the detail names no reason.
std::optional<QString> DisconnectReasonText(int eventCode, int detail);
