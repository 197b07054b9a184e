#include "data/BookExtension.h"
#include "data/Budgets.h"
#include "data/ByteStream.h"
#include "data/DataMdl.h"
#include "data/DocumentFile.h"
#include "data/Errors.h"
#include "data/RecordStream.h"
#include "data/Variant.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

namespace {

using namespace tamisko;

const std::vector<BudgetLine> kLines{
    {7, BudgetKind::Payments, Month::of(2026, 3), BudgetAmounts::monthly(45050), true},
    {9, BudgetKind::Receipts, Month::of(1999, 12),
     BudgetAmounts::byMonth({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, kMaxBudgetAmount}), false},
    {-3, BudgetKind::Payments, Month::of(9999, 12), BudgetAmounts::monthly(0), false},
};

TEST(BudgetsPart, RoundTrips)
{
    EXPECT_EQ(decodeBudgets(encodeBudgets(kLines)), kLines);
    EXPECT_TRUE(decodeBudgets(encodeBudgets({})).empty());
}

std::vector<uint8_t> row(std::initializer_list<Variant> values)
{
    ByteStream stream;
    const std::vector<Variant> list(values);
    WriteValueRow(stream, list);
    return std::move(stream.bytes());
}

std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<uint8_t> kHeadOfOne = row({Variant::fromInt(1), Variant::fromInt(1)});

std::vector<uint8_t> lineRow(int32_t kind, int32_t from, Variant amount)
{
    return row({Variant::fromInt(7), Variant::fromInt(kind), Variant::fromInt(from),
                Variant::fromBool(false), Variant::fromBool(true), amount});
}

TEST(BudgetsPart, RefusesWhatNoWriterMakes)
{
    const Variant tenEuros = Variant::fromCurrencyScaled(100000);
    EXPECT_EQ(decodeBudgets(kHeadOfOne + lineRow(0, 202603, tenEuros)).at(0).amounts.forMonth(5),
              1000);

    std::vector<uint8_t> whole = encodeBudgets(kLines);
    whole.pop_back();
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"cut short", whole},
        {"newer version", row({Variant::fromInt(2), Variant::fromInt(0)})},
        {"count past the bytes", row({Variant::fromInt(1), Variant::fromInt(1000000)})},
        {"negative count", row({Variant::fromInt(1), Variant::fromInt(-1)})},
        {"unknown kind", kHeadOfOne + lineRow(2, 202603, tenEuros)},
        {"month 13", kHeadOfOne + lineRow(0, 202613, tenEuros)},
        {"year 0", kHeadOfOne + lineRow(0, 12, tenEuros)},
        {"negative amount", kHeadOfOne + lineRow(0, 202603, Variant::fromCurrencyScaled(-100))},
        {"part of a cent", kHeadOfOne + lineRow(0, 202603, Variant::fromCurrencyScaled(150))},
        {"amount as text", kHeadOfOne + lineRow(0, 202603, Variant::fromString("10"))},
        {"bytes after the last line",
         kHeadOfOne + lineRow(0, 202603, tenEuros) + row({Variant::fromInt(0)})},
    };
    for (const auto& c : cases) {
        try {
            decodeBudgets(c.bytes);
            ADD_FAILURE() << c.name << ": read";
        } catch (const Error& error) {
            EXPECT_TRUE(std::string(error.what())
                            .starts_with("Οι προϋπολογισμοί του βιβλίου δεν διαβάζονται"))
                << c.name << ": " << error.what();
        }
    }
}

TEST(BudgetLine, ProblemsNamed)
{
    BudgetLine line = kLines[0];
    EXPECT_EQ(budgetLineProblem(line), "");
    line.amounts = BudgetAmounts::monthly(-1);
    EXPECT_NE(budgetLineProblem(line), "");
    line.amounts = BudgetAmounts::monthly(kMaxBudgetAmount + 1);
    EXPECT_NE(budgetLineProblem(line), "");
    line = kLines[0];
    line.from = Month::of(10000, 1);
    EXPECT_NE(budgetLineProblem(line), "");
}

TEST(BudgetsPart, TravelsWithTheBookThroughSaveAndOpen)
{
    tamisko::testing::TempDir dir;
    const std::string file = dir.file("book.tmk");
    DataMod data;
    data.NewDocument();
    // A book without budgets keeps no part for them.
    data.SaveDocument(file);
    DataMod plain;
    plain.OpenDocument(file);
    EXPECT_TRUE(plain.Extension.empty());

    data.Budgets = kLines;
    data.DocumentPassword = "secret";
    data.SaveDocument(file);
    DataMod reopened;
    reopened.setPasswordPrompt([](std::string& typed) {
        typed = "secret";
        return true;
    });
    reopened.OpenDocument(file);
    EXPECT_EQ(reopened.Budgets, kLines);

    reopened.NewDocument();
    EXPECT_TRUE(reopened.Budgets.empty());
}

TEST(BudgetsPart, ABookWithDamagedBudgetsDoesNotOpenAndTheOpenOneStays)
{
    tamisko::testing::TempDir dir;
    DataMod writer;
    writer.NewDocument();
    BookExtension extension;
    extension.set(kBudgetsPart, {3, 1, 0, 0, 0});
    ByteStream payload;
    WriteDocumentPayload(payload, writer.CatTable, writer.LogTable, extension);
    FileCipher cipher;
    SaveProtectedStream(payload, "", dir.file("bad.tmk"), &cipher);

    DataMod data;
    data.NewDocument();
    data.Budgets = kLines;
    try {
        data.OpenDocument(dir.file("bad.tmk"));
        ADD_FAILURE() << "opened";
    } catch (const Error& error) {
        EXPECT_TRUE(
            std::string(error.what()).find("Οι προϋπολογισμοί του βιβλίου δεν διαβάζονται") !=
            std::string::npos)
            << error.what();
    }
    EXPECT_EQ(data.Budgets, kLines);
}

} // namespace
