#pragma once

#include "connection/ServerListFile.h"

#include <QString>

// What the Connection dialog's fields hold when OK is pressed.
struct ConnectionFields {
    QString name;
    QString address;
    QString userName;
    QString password;
    QString port;
};

enum class ConnectionField { None, Name, Address, UserName, Password, Port };

struct ConnectionCheck {
    bool ok = false;
    QString message;                               // shown with the application's caption
    ConnectionField focus = ConnectionField::None; // where the focus goes when refused
};

// The checks of OK, in order: a name that is not only blanks, a user name that is not only
// blanks, a port, and no other occupied slot with the same name or the same address and port.
ConnectionCheck CheckConnectionFields(const ConnectionFields& fields, const RecorderSlots& recorders,
                                      int ownSlot);

// Copies accepted fields into the entry (name and port as typed, user name trimmed), each cut to
// its field.
void ApplyConnectionFields(const ConnectionFields& fields, RecorderEntry& entry);
ConnectionFields FieldsOf(const RecorderEntry& entry);
