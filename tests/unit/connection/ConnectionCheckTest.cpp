/*
 * Checks the two steps that connection fields go through. CheckConnectionFields compares them with
 * the recorders already in the slots and returns a verdict, a message and the field to focus.
 * ApplyConnectionFields then copies them into a RecorderEntry, fitting the text to its fixed-size
 * fields. The tests call both directly, without a dialog.
 */
#include "connection/ConnectionCheck.h"
#include "app/FixedText.h"

#include <gtest/gtest.h>

namespace {

TEST(ConnectionCheckTest, TheChecksOfOk) {
    RecorderSlots entries;
    auto other = std::make_unique<RecorderEntry>(NewRecorderEntry());
    SetField(other->name, QStringLiteral("Depot"));
    SetField(other->address, QStringLiteral("10.1.1.1"));
    SetField(other->port, QStringLiteral("6100"));
    // The entry sits in slot 1, so rows with own slot 0 are compared against it, while the last
    // row, with own slot 1, skips it.
    entries[1] = std::move(other);

    struct Case {
        ConnectionFields fields;
        int ownSlot;
        bool ok;
        const char* message;
        ConnectionField focus;
    };
    // A field of blanks counts as empty for name, user name and port, whereas an empty password is
    // accepted. A duplicate belongs to no single field, so its focus is None.
    const Case cases[] = {
        {{"Gate", "10.1.1.2", "ADMIN", "12", "6100"}, 0, true, "", ConnectionField::None},
        {{"   ", "10.1.1.2", "ADMIN", "", "6100"}, 0, false, "Name is not valid!", ConnectionField::Name},
        {{"Gate", "10.1.1.2", "  ", "", "6100"},
         0,
         false,
         "User name is not valid!",
         ConnectionField::UserName},
        {{"Gate", "10.1.1.2", "ADMIN", "", " "}, 0, false, "Port is not valid!", ConnectionField::Port},
        // Same name, whatever the address.
        {{"Depot", "10.9.9.9", "ADMIN", "", "7000"},
         0,
         false,
         "This remote connection already exists.",
         ConnectionField::None},
        // Same address and port; the user name is not compared.
        {{"Other", "10.1.1.1", "GUEST", "", "6100"},
         0,
         false,
         "This remote connection already exists.",
         ConnectionField::None},
        // Same address, another port: accepted.
        {{"Other", "10.1.1.1", "ADMIN", "", "6101"}, 0, true, "", ConnectionField::None},
        // Comparisons are case-sensitive.
        {{"depot", "10.9.9.9", "ADMIN", "", "6100"}, 0, true, "", ConnectionField::None},
        // Editing the entry itself is not a duplicate of itself.
        {{"Depot", "10.1.1.1", "ADMIN", "", "6100"}, 1, true, "", ConnectionField::None},
    };
    for (const Case& c : cases) {
        const ConnectionCheck check = CheckConnectionFields(c.fields, entries, c.ownSlot);
        SCOPED_TRACE(c.fields.name.toStdString() + "/" + c.fields.port.toStdString());
        EXPECT_EQ(check.ok, c.ok);
        EXPECT_EQ(check.message, QString::fromLatin1(c.message));
        EXPECT_EQ(check.focus, c.focus);
    }
}

TEST(ConnectionCheckTest, StoredFieldsKeepNameBlanksTrimUserAndCutToCapacity) {
    RecorderEntry e = NewRecorderEntry();
    ApplyConnectionFields({"  Gate  ", "10.0.0.1", "  OPER ", "1234", "6100"}, e);
    EXPECT_EQ(Field(e.name), QStringLiteral("  Gate  "));
    EXPECT_EQ(Field(e.userName), QStringLiteral("OPER"));

    // Sixty letters are cut to 38 and an eight-digit password to its first seven.
    ApplyConnectionFields({QString(60, 'n'), "10.0.0.1", "U", "12341234", "6100"}, e);
    EXPECT_EQ(Field(e.name).size(), 38);
    EXPECT_EQ(Field(e.password), QStringLiteral("1234123"));
    // A multi-byte character is never cut in half.
    ApplyConnectionFields({QString(37, 'a') + QStringLiteral("é"), "10.0.0.1", "U", "", "6100"}, e);
    // 37 letters plus the two UTF-8 bytes of é need 39 bytes, one above the 38 available, so the
    // whole character goes.
    EXPECT_EQ(Field(e.name), QString(37, 'a'));
}

} // namespace
