#include "data/Cp1253.h"
#include "data/FieldError.h"
#include "platform/db/DbMessages.h"

#include <gtest/gtest.h>
#include <QString>

using namespace tamisko;
using Reason = FieldError::Reason;

namespace {

// The refusals of the tables reach the user in Greek with the field's label, whether the
// label is stored in the document's code page or in UTF-8.
TEST(DbMessages, NameTheRefusedFieldInGreek)
{
    struct Case
    {
        Reason reason;
        std::string label;
        QString expected;
        std::string labelInUtf8;
    };
    const Case cases[] = {
        {Reason::Required, cp1253::fromUtf8OrThrow("Κατηγορία"),
         QStringLiteral("Το πεδίο «Κατηγορία» πρέπει να έχει τιμή."), "Κατηγορία"},
        {Reason::Invalid, "Είσπραξη",
         QStringLiteral("Η τιμή του πεδίου «Είσπραξη» δεν είναι έγκυρη."), "Είσπραξη"},
        {Reason::ReadOnly, "CatNum", QStringLiteral("Το πεδίο «CatNum» δεν αλλάζει."), "CatNum"},
    };
    for (const Case& c : cases) {
        try {
            failField(c.reason, c.label);
        } catch (const Error& error) {
            EXPECT_EQ(db::errorMessage(error), c.expected);
            // In UTF-8 throughout, whatever the label's own encoding.
            EXPECT_NE(std::string(error.what()).find(c.labelInUtf8), std::string::npos)
                << "the message for logs and the tool keeps the label";
        }
    }
}

TEST(DbMessages, OtherFailuresKeepTheirOwnText)
{
    EXPECT_EQ(db::errorMessage(Error("Ο δίσκος γέμισε")), QStringLiteral("Ο δίσκος γέμισε"));
    EXPECT_EQ(db::errorMessage(Error(cp1253::fromUtf8OrThrow("Ο δίσκος γέμισε"))),
              QStringLiteral("Ο δίσκος γέμισε"));
}

} // namespace
