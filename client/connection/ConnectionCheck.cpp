#include "connection/ConnectionCheck.h"

#include "ClientStrings.h"
#include "app/FixedText.h"

ConnectionCheck CheckConnectionFields(const ConnectionFields& fields, const RecorderSlots& recorders,
                                      int ownSlot) {
    ConnectionCheck check;
    if (fields.name.trimmed().isEmpty()) {
        check.message = QStringLiteral("Name is not valid!");
        check.focus = ConnectionField::Name;
        return check;
    }
    if (fields.userName.trimmed().isEmpty()) {
        check.message = QStringLiteral("User name is not valid!");
        check.focus = ConnectionField::UserName;
        return check;
    }
    if (fields.port.trimmed().isEmpty()) {
        check.message = QStringLiteral("Port is not valid!");
        check.focus = ConnectionField::Port;
        return check;
    }
    // Compare as stored: the fields are cut to their capacity before they reach the list.
    RecorderEntry candidate{};
    ApplyConnectionFields(fields, candidate);
    for (int slot = 0; slot < static_cast<int>(recorders.size()); ++slot) {
        const RecorderEntry* other = recorders[slot].get();
        if (!other || slot == ownSlot)
            continue;
        const bool sameName = Field(other->name) == Field(candidate.name);
        const bool sameEndpoint =
            Field(other->address) == Field(candidate.address) && Field(other->port) == Field(candidate.port);
        if (sameName || sameEndpoint) {
            check.message = ClientStrings::Load(IDS_CONNECTION_EXISTS);
            return check;
        }
    }
    check.ok = true;
    return check;
}

void ApplyConnectionFields(const ConnectionFields& fields, RecorderEntry& entry) {
    SetField(entry.name, fields.name);
    SetField(entry.address, fields.address);
    SetField(entry.userName, fields.userName.trimmed());
    SetField(entry.password, fields.password);
    SetField(entry.port, fields.port);
}

ConnectionFields FieldsOf(const RecorderEntry& entry) {
    return {Field(entry.name), Field(entry.address), Field(entry.userName), Field(entry.password),
            Field(entry.port)};
}
