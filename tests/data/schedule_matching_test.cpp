#include "data/Cp1253.h"
#include "data/DataMdl.h"
#include "data/Errors.h"
#include "data/Format.h"
#include "data/ScheduledPosting.h"
#include "data/ScheduleMatching.h"

#include <gtest/gtest.h>

namespace tamisko {
namespace {

int32_t day(const char* iso)
{
    return static_cast<int32_t>(parseIsoDate(iso).value());
}

// The electricity bill reminded on the 12th (February's handled, March's pending) and
// the rent posted by itself on the 1st (January to March posted).
class ScheduleMatching : public ::testing::Test
{
protected:
    ScheduleMatching()
    {
        data.NewDocument();
        Schedule bill;
        bill.name = "bill";
        bill.catNum = category("ΔΕΗ");
        bill.pliromi = 80;
        bill.start = day("2024-01-12");
        bill.rule = "FREQ=MONTHLY";
        bill.handledThrough = day("2024-02-12");
        Schedule rent = bill;
        rent.name = "rent";
        rent.catNum = category("ενοίκιο");
        rent.pliromi = 400;
        rent.perigrafi = "rent";
        rent.start = day("2024-01-01");
        rent.mode = ScheduleMode::Auto;
        rent.handledThrough.reset();
        data.Schedules = {bill, rent};
        PostAutomaticOccurrences(data, day("2024-03-05"));
    }

    int32_t category(const char* utf8)
    {
        return data.CatTable
            .lookup("Category", {Variant::fromString(cp1253::fromUtf8OrThrow(utf8))}, "CatNum")
            .toInt32();
    }

    StatementRow payment(const char* date, double amount, std::optional<int32_t> catNum = {})
    {
        return {day(date), std::nullopt, amount, catNum};
    }

    DataMod data;
};

TEST_F(ScheduleMatching, ARowMatchesOnlyTheSameBillPaid)
{
    using Kind = ScheduleMatch::Kind;
    const struct
    {
        const char* what;
        StatementRow row;
        std::optional<Kind> kind;
        const char* occurrence;
    } cases[] = {
        {"the pending bill, two days late and 6 % more", payment("2024-03-14", 85), Kind::Pending,
         "2024-03-12"},
        {"five days early, 10 % less", payment("2024-03-07", 72), Kind::Pending, "2024-03-12"},
        {"six days away", payment("2024-03-18", 80), std::nullopt, nullptr},
        {"11 % more", payment("2024-03-12", 88.9), std::nullopt, nullptr},
        {"money in", {day("2024-03-12"), 80.0, std::nullopt, std::nullopt}, std::nullopt, nullptr},
        {"another category given by the statement", payment("2024-03-12", 80, category("ΟΤΕ")),
         std::nullopt, nullptr},
        {"its own category given", payment("2024-03-12", 80, category("ΔΕΗ")), Kind::Pending,
         "2024-03-12"},
        {"a handled reminder is not matched again", payment("2024-02-12", 80), std::nullopt,
         nullptr},
        {"the auto-posted rent", payment("2024-03-02", 410), Kind::AutoPosted, "2024-03-01"},
        {"the rent of a month before", payment("2024-02-03", 400), Kind::AutoPosted, "2024-02-01"},
    };
    for (const auto& c : cases) {
        const auto matches = MatchScheduled(data.Schedules, {c.row}, data.LogTable);
        ASSERT_EQ(matches.size(), 1u);
        ASSERT_EQ(matches[0].has_value(), c.kind.has_value()) << c.what;
        if (!c.kind)
            continue;
        EXPECT_EQ(matches[0]->kind, *c.kind) << c.what;
        EXPECT_EQ(isoDate(matches[0]->occurrence.date), c.occurrence) << c.what;
    }
}

TEST_F(ScheduleMatching, EachOccurrenceOnceTheNearestFirstAndSettled)
{
    const std::vector<StatementRow> rows{payment("2024-03-14", 80), payment("2024-03-12", 80),
                                         payment("2024-03-02", 410), payment("2024-03-03", 400)};
    const auto matches = MatchScheduled(data.Schedules, rows, data.LogTable);
    EXPECT_FALSE(matches[0]); // the bill went to the row of its very day
    ASSERT_TRUE(matches[1]);
    ASSERT_TRUE(matches[2]);
    EXPECT_FALSE(matches[3]); // one rent movement, taken by the nearer row

    // The log sorted meanwhile: the posted rent is found by its values, not its old row.
    data.LogTable.sortByFields("Date", mtcoDescending);
    std::vector<Change> changes;
    data.BulkChange([&] {
        changes = SettleScheduleMatches(data, rows, matches, {true, true, true, true});
    });
    EXPECT_EQ(data.Schedules[0].handledThrough, day("2024-03-12"));
    EXPECT_EQ(data.LogTable.recordCount(), 3); // no second rent
    ASSERT_EQ(changes.size(), 1u);
    const auto& moved = std::get<change::MovementChanged>(changes[0]);
    EXPECT_EQ(isoDate(moved.before.date), "2024-03-01");
    EXPECT_EQ(moved.before.payment, 400);
    EXPECT_EQ(isoDate(moved.after.date), "2024-03-02");
    EXPECT_EQ(moved.after.payment, 410);
    std::vector<std::string> rents;
    const int date = data.LogTable.fieldByName("Date").index();
    const int amount = data.LogTable.fieldByName("Pliromi").index();
    for (int row = 0; row < data.LogTable.rowCount(); ++row)
        rents.push_back(isoDate(data.LogTable.valueAt(row, date).toDouble()) + " " +
                        formatFixed(data.LogTable.valueAt(row, amount).toDouble(), 0, '.'));
    EXPECT_EQ(rents,
              (std::vector<std::string>{"2024-03-02 410", "2024-02-01 400", "2024-01-01 400"}));

    // A movement gone since the matching: nothing changes, the pending bill neither.
    data.Schedules[0].handledThrough = day("2024-02-12");
    const std::vector<Schedule> before = data.Schedules;
    EXPECT_THROW(data.BulkChange([&] {
        SettleScheduleMatches(data, {payment("2024-03-12", 80), payment("2024-03-02", 410)},
                              {matches[1], matches[2]}, {});
    }),
                 Error);
    EXPECT_EQ(data.Schedules, before);
    EXPECT_EQ(data.Balance, -1210);
}

} // namespace
} // namespace tamisko
