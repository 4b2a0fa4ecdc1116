/*
 * Decodes the account entries straight from the setup record and checks what was typed into the
 * account dialog. Whether Id() yields any text decides if a slot is in use. Rows(), FirstFree()
 * and Find() walk the slots in order and decode them anew on every call, so no copy can go stale
 * when an entry changes. GroupIndex() and GroupByte() convert between the stored group byte and a
 * position in the list from GroupChoices().
 */
#include "setup/UserAccounts.h"

#include "setup/CSetupRecord.h"

namespace UserAccounts {

namespace {
const char* Text(const std::uint8_t* p) {
    return reinterpret_cast<const char*>(p);
}
} // namespace

std::string Id(const std::uint8_t* entry) {
    return BoundedText(Text(entry), kIdBytes);
}
std::string Password(const std::uint8_t* entry) {
    return BoundedText(Text(entry + kPasswordAt), kPasswordBytes);
}
std::string Mail(const std::uint8_t* entry) {
    return BoundedText(Text(entry + kMailAt), kMailBytes);
}

std::string GroupText(std::uint8_t group) {
    switch (group) {
    case 0:
        return "USER";
    case 1:
        return "MANAGER";
    case 2:
        return "ADMINISTRATOR";
    default:
        return {};
    }
}

// Free slots are skipped, so a row's position is not its slot: with slots 0 and 2 in use, the
// second row carries slot 2.
std::vector<Row> Rows(CSetupRecord& record) {
    std::vector<Row> rows;
    for (int slot = 0; slot < CSetupRecord::kUsers; ++slot) {
        const std::uint8_t* entry = record.User(slot);
        std::string id = Id(entry);
        if (id.empty())
            continue;
        rows.push_back(
            {slot, std::move(id), GroupText(Group(entry)), Mail(entry), Notification(entry) ? "ON" : "OFF"});
    }
    return rows;
}

int FirstFree(CSetupRecord& record) {
    for (int slot = 0; slot < CSetupRecord::kUsers; ++slot)
        if (Id(record.User(slot)).empty())
            return slot;
    return -1;
}

// An empty `id` matches the first free slot, so callers must rule it out first, as CheckEntry()
// does.
int Find(CSetupRecord& record, std::string_view id) {
    for (int slot = 0; slot < CSetupRecord::kUsers; ++slot)
        if (Id(record.User(slot)) == id)
            return slot;
    return -1;
}

std::vector<std::string> GroupChoices(bool adminList) {
    if (adminList)
        return {"ADMINISTRATOR", "MANAGER", "USER"};
    return {"MANAGER", "USER"};
}

// The lists run from the highest group down, hence the subtraction: manager (1) is index 1 in the
// long list and 0 in the short one.
int GroupIndex(std::uint8_t group, bool adminList) {
    if (adminList)
        return group <= 2 ? 2 - group : -1;
    return group <= 1 ? 1 - group : -1;
}

std::uint8_t GroupByte(int index, bool adminList) {
    if (adminList)
        return static_cast<std::uint8_t>(index >= 0 && index <= 2 ? 2 - index : 2);
    return static_cast<std::uint8_t>(index >= 0 && index <= 1 ? 1 - index : 1);
}

Check CheckEntry(CSetupRecord& record, bool adding, std::string_view id, std::string_view password,
                 std::string_view confirm) {
    Check check;
    const std::size_t first = id.find_first_not_of(' ');
    // Cuts spaces only: for "  AB " first is 2 and the last non-space 3, which keeps 2 characters.
    // An ID of nothing but spaces stays empty and fails below.
    if (first != std::string_view::npos)
        check.trimmedId = std::string(id.substr(first, id.find_last_not_of(' ') - first + 1));
    // The first failed check sets the message and focus. Duplicates count only when adding, as an
    // edited account would find its own entry.
    if (check.trimmedId.empty()) {
        check.message = "Please enter User ID.";
        check.focus = Field::Id;
    } else if (adding && Find(record, check.trimmedId) >= 0) {
        check.message = "User already exist.";
        check.focus = Field::Id;
    } else if (password.empty()) {
        // The recorder takes no login without a password.
        check.message = "Please enter Password.";
        check.focus = Field::Password;
    } else if (password != confirm) {
        check.message = "The passwords do not match. Please re-enter the password.";
        check.focus = Field::Confirm;
    } else {
        check.ok = true;
    }
    return check;
}

} // namespace UserAccounts
