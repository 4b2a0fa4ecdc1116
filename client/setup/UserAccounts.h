#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CSetupRecord;

// The recorder's user accounts as the setup record holds them: ten entries of 132 bytes, each a
// user ID, a password and an e-mail address (NUL-terminated UTF-8 within their fields), a
// notification byte and a group byte. An entry whose user ID is empty is free. The System page
// and the account dialog read and write the entries in place through these helpers; no Qt.
namespace UserAccounts {

constexpr std::size_t kIdBytes = 32, kPasswordBytes = 32, kMailBytes = 64;
constexpr std::size_t kPasswordAt = 32, kMailAt = 64, kNotifyAt = 128, kGroupAt = 129;
// What the account dialog lets the operator type.
constexpr int kIdChars = 7, kMailChars = 30, kPasswordChars = 7;
// With this many accounts listed "Add" is disabled.
constexpr int kAddLimit = 7;
// The group byte of an entry freed by Remove.
constexpr std::uint8_t kFreeGroup = 255;
constexpr std::uint8_t kAdministratorGroup = 2;
constexpr std::string_view kAdminId = "ADMIN";

std::string Id(const std::uint8_t* entry);
std::string Password(const std::uint8_t* entry);
std::string Mail(const std::uint8_t* entry);
inline std::uint8_t Notification(const std::uint8_t* entry) {
    return entry[kNotifyAt];
}
inline std::uint8_t Group(const std::uint8_t* entry) {
    return entry[kGroupAt];
}
inline char* IdField(std::uint8_t* entry) {
    return reinterpret_cast<char*>(entry);
}
inline char* PasswordField(std::uint8_t* entry) {
    return reinterpret_cast<char*>(entry + kPasswordAt);
}
inline char* MailField(std::uint8_t* entry) {
    return reinterpret_cast<char*>(entry + kMailAt);
}

// "USER", "MANAGER", "ADMINISTRATOR" for group bytes 0, 1, 2; empty for any other.
std::string GroupText(std::uint8_t group);

// One row of the user list: an entry with a user ID, in slot order.
struct Row {
    int slot;
    std::string id, group, mail, notification; // notification "ON" or "OFF"
};
std::vector<Row> Rows(CSetupRecord& record);

// The first free entry, or -1 when all ten are used.
int FirstFree(CSetupRecord& record);
// The entry with exactly this user ID (case-sensitive), or -1.
int Find(CSetupRecord& record, std::string_view id);

// The group list of the account dialog: with an administrator's entry "ADMINISTRATOR",
// "MANAGER", "USER", otherwise "MANAGER", "USER". The list index of a group byte (-1 when the
// list does not hold it) and the group byte of a list index (an index outside the list reads as
// administrator with the long list and as manager with the short one).
std::vector<std::string> GroupChoices(bool adminList);
int GroupIndex(std::uint8_t group, bool adminList);
std::uint8_t GroupByte(int index, bool adminList);

// The account dialog's checks on OK, in order. `id` is as typed; the ID written is `trimmedId`.
enum class Field { None, Id, Password, Confirm };
struct Check {
    bool ok = false;
    std::string message;
    Field focus = Field::None;
    std::string trimmedId;
};
Check CheckEntry(CSetupRecord& record, bool adding, std::string_view id, std::string_view password,
                 std::string_view confirm);

} // namespace UserAccounts
