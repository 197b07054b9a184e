#include "data/BookExtension.h"
#include "data/DayNumber.h"
#include "data/Errors.h"
#include "data/Format.h"
#include "data/GreekCalendar.h"
#include "data/Recurrence.h"
#include "data/RulePattern.h"
#include "data/Schedules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tamisko {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

int32_t day(std::string_view iso)
{
    const auto parsed = parseIsoDate(iso);
    if (!parsed)
        throw std::invalid_argument(std::string(iso));
    return static_cast<int32_t>(*parsed);
}

std::vector<std::string> isoDates(const std::vector<int32_t>& days)
{
    std::vector<std::string> texts;
    for (const int32_t d : days)
        texts.push_back(isoDate(d));
    return texts;
}

struct RuleCase
{
    const char* what;
    const char* start;
    const char* rule;
    std::vector<std::string> first;
};

void expectFirstDates(const RuleCase& c)
{
    const Recurrence recurrence(c.rule, day(c.start));
    // A rule that ends (COUNT, UNTIL) is asked for one date more, which must not come.
    const std::string rule = c.rule;
    const bool ends =
        rule.find("COUNT") != std::string::npos || rule.find("UNTIL") != std::string::npos;
    EXPECT_THAT(isoDates(recurrence.firstDates(c.first.size() + (ends ? 1 : 0))),
                ElementsAreArray(c.first))
        << c.what << ": " << c.rule;
}

// Dates checked by hand against a calendar.
TEST(Recurrence, HouseholdPatterns)
{
    const RuleCase cases[] = {
        {"last day",
         "2025-01-31",
         "FREQ=MONTHLY;BYMONTHDAY=-1",
         {"2025-01-31", "2025-02-28", "2025-03-31", "2025-04-30", "2025-05-31", "2025-06-30"}},
        {"last day in a leap year",
         "2024-01-31",
         "FREQ=MONTHLY;BYMONTHDAY=-1",
         {"2024-01-31", "2024-02-29", "2024-03-31"}},
        {"the 29th or the last",
         "2025-01-29",
         "FREQ=MONTHLY;BYMONTHDAY=28,29;BYSETPOS=-1",
         {"2025-01-29", "2025-02-28", "2025-03-29"}},
        {"the 29th in a leap year",
         "2024-01-29",
         "FREQ=MONTHLY;BYMONTHDAY=28,29;BYSETPOS=-1",
         {"2024-01-29", "2024-02-29", "2024-03-29"}},
        {"the 30th or the last",
         "2025-01-30",
         "FREQ=MONTHLY;BYMONTHDAY=28,29,30;BYSETPOS=-1",
         {"2025-01-30", "2025-02-28", "2025-03-30", "2025-04-30"}},
        {"the 31st or the last",
         "2025-01-31",
         "FREQ=MONTHLY;BYMONTHDAY=28,29,30,31;BYSETPOS=-1",
         {"2025-01-31", "2025-02-28", "2025-03-31", "2025-04-30", "2025-05-31", "2025-06-30"}},
        {"the 31st alone skips short months",
         "2025-01-31",
         "FREQ=MONTHLY;BYMONTHDAY=31",
         {"2025-01-31", "2025-03-31", "2025-05-31", "2025-07-31"}},
        {"second Wednesday",
         "2025-01-08",
         "FREQ=MONTHLY;BYDAY=2WE",
         {"2025-01-08", "2025-02-12", "2025-03-12", "2025-04-09"}},
        {"last Friday",
         "2025-01-31",
         "FREQ=MONTHLY;BYDAY=-1FR",
         {"2025-01-31", "2025-02-28", "2025-03-28", "2025-04-25"}},
        {"last weekday",
         "2025-01-31",
         "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1",
         {"2025-01-31", "2025-02-28", "2025-03-31", "2025-04-30"}},
        {"twice a month",
         "2025-01-01",
         "FREQ=MONTHLY;BYMONTHDAY=1,15",
         {"2025-01-01", "2025-01-15", "2025-02-01", "2025-02-15", "2025-03-01"}},
        {"every two months",
         "2025-01-20",
         "FREQ=MONTHLY;INTERVAL=2",
         {"2025-01-20", "2025-03-20", "2025-05-20", "2025-07-20"}},
        {"every two weeks",
         "2025-01-03",
         "FREQ=WEEKLY;INTERVAL=2",
         {"2025-01-03", "2025-01-17", "2025-01-31", "2025-02-14"}},
        {"every ten days",
         "2025-02-25",
         "FREQ=DAILY;INTERVAL=10",
         {"2025-02-25", "2025-03-07", "2025-03-17"}},
        {"yearly on the last day of February",
         "2024-02-29",
         "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1",
         {"2024-02-29", "2025-02-28", "2026-02-28", "2027-02-28", "2028-02-29"}},
        {"three times",
         "2025-01-10",
         "FREQ=MONTHLY;BYMONTHDAY=10;COUNT=3",
         {"2025-01-10", "2025-02-10", "2025-03-10"}},
        {"until a date, which is included",
         "2025-01-03",
         "FREQ=WEEKLY;UNTIL=20250124",
         {"2025-01-03", "2025-01-10", "2025-01-17", "2025-01-24"}},
        {"UNTIL with a time of day",
         "2025-01-03",
         "FREQ=WEEKLY;UNTIL=20250124T235959Z",
         {"2025-01-03", "2025-01-10", "2025-01-17", "2025-01-24"}},
        {"a start off the rule is the first and counts",
         "2025-01-05",
         "FREQ=MONTHLY;BYDAY=-1FR;COUNT=2",
         {"2025-01-05", "2025-01-31"}},
        {"the prefix RRULE: is allowed",
         "2025-01-01",
         "RRULE:FREQ=YEARLY;COUNT=2",
         {"2025-01-01", "2026-01-01"}},
    };
    for (const RuleCase& c : cases)
        expectFirstDates(c);
}

// RFC 5545's own examples (section 3.8.5.3), with their start dates as whole days.
TEST(Recurrence, TheRfcExamples)
{
    const RuleCase cases[] = {
        {"daily for 10",
         "1997-09-02",
         "FREQ=DAILY;COUNT=10",
         {"1997-09-02", "1997-09-03", "1997-09-04", "1997-09-05", "1997-09-06", "1997-09-07",
          "1997-09-08", "1997-09-09", "1997-09-10", "1997-09-11"}},
        {"every 10 days, 5 times",
         "1997-09-02",
         "FREQ=DAILY;INTERVAL=10;COUNT=5",
         {"1997-09-02", "1997-09-12", "1997-09-22", "1997-10-02", "1997-10-12"}},
        {"first Friday for 10",
         "1997-09-05",
         "FREQ=MONTHLY;COUNT=10;BYDAY=1FR",
         {"1997-09-05", "1997-10-03", "1997-11-07", "1997-12-05", "1998-01-02", "1998-02-06",
          "1998-03-06", "1998-04-03", "1998-05-01", "1998-06-05"}},
        {"every other month, first and last Sunday",
         "1997-09-07",
         "FREQ=MONTHLY;INTERVAL=2;COUNT=10;BYDAY=1SU,-1SU",
         {"1997-09-07", "1997-09-28", "1997-11-02", "1997-11-30", "1998-01-04", "1998-01-25",
          "1998-03-01", "1998-03-29", "1998-05-03", "1998-05-31"}},
        {"second-to-last Monday for 6",
         "1997-09-22",
         "FREQ=MONTHLY;COUNT=6;BYDAY=-2MO",
         {"1997-09-22", "1997-10-20", "1997-11-17", "1997-12-22", "1998-01-19", "1998-02-16"}},
        {"third-to-last day",
         "1997-09-28",
         "FREQ=MONTHLY;BYMONTHDAY=-3",
         {"1997-09-28", "1997-10-29", "1997-11-28", "1997-12-29", "1998-01-29", "1998-02-26"}},
        {"the 2nd and 15th for 10",
         "1997-09-02",
         "FREQ=MONTHLY;COUNT=10;BYMONTHDAY=2,15",
         {"1997-09-02", "1997-09-15", "1997-10-02", "1997-10-15", "1997-11-02", "1997-11-15",
          "1997-12-02", "1997-12-15", "1998-01-02", "1998-01-15"}},
        {"first and last day for 10",
         "1997-09-30",
         "FREQ=MONTHLY;COUNT=10;BYMONTHDAY=1,-1",
         {"1997-09-30", "1997-10-01", "1997-10-31", "1997-11-01", "1997-11-30", "1997-12-01",
          "1997-12-31", "1998-01-01", "1998-01-31", "1998-02-01"}},
        {"third of Tuesday to Thursday, 3 months",
         "1997-09-04",
         "FREQ=MONTHLY;COUNT=3;BYDAY=TU,WE,TH;BYSETPOS=3",
         {"1997-09-04", "1997-10-07", "1997-11-06"}},
        {"second-to-last weekday",
         "1997-09-29",
         "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-2",
         {"1997-09-29", "1997-10-30", "1997-11-27", "1997-12-30", "1998-01-29", "1998-02-26",
          "1998-03-30"}},
        {"June and July for 10",
         "1997-06-10",
         "FREQ=YEARLY;COUNT=10;BYMONTH=6,7",
         {"1997-06-10", "1997-07-10", "1998-06-10", "1998-07-10", "1999-06-10", "1999-07-10",
          "2000-06-10", "2000-07-10", "2001-06-10", "2001-07-10"}},
        {"days 1, 100 and 200 every third year",
         "1997-01-01",
         "FREQ=YEARLY;INTERVAL=3;COUNT=10;BYYEARDAY=1,100,200",
         {"1997-01-01", "1997-04-10", "1997-07-19", "2000-01-01", "2000-04-09", "2000-07-18",
          "2003-01-01", "2003-04-10", "2003-07-19", "2006-01-01"}},
        {"US election day",
         "1996-11-05",
         "FREQ=YEARLY;INTERVAL=4;BYMONTH=11;BYDAY=TU;BYMONTHDAY=2,3,4,5,6,7,8",
         {"1996-11-05", "2000-11-07", "2004-11-02"}},
        // The RFC leaves the start out with EXDATE; here the start is the first occurrence.
        {"every Friday the 13th",
         "1997-09-02",
         "FREQ=MONTHLY;BYDAY=FR;BYMONTHDAY=13",
         {"1997-09-02", "1998-02-13", "1998-03-13", "1998-11-13", "1999-08-13", "2000-10-13"}},
    };
    for (const RuleCase& c : cases)
        expectFirstDates(c);
}

TEST(Recurrence, RulesThatCannotBeUsedAreRefusedWithTheReason)
{
    const struct
    {
        const char* rule;
        const char* reason;
    } cases[] = {
        {"", "κενός"},
        {"FREQ=FORTNIGHTLY", "δεν είναι έγκυρο RRULE"},
        {"BYMONTHDAY=1", "δεν είναι έγκυρο RRULE"},
        {"FREQ=HOURLY", "DAILY, WEEKLY, MONTHLY ή YEARLY"},
        {"FREQ=DAILY;BYHOUR=9", "ώρες της ημέρας"},
        {"FREQ=DAILY;COUNT=3;UNTIL=20250101", "RRULE"},
        {"FREQ=MONTHLY;BYMONTHDAY=40", "δεν είναι έγκυρο RRULE"},
    };
    for (const auto& c : cases) {
        EXPECT_THAT(Recurrence::problemWith(c.rule), HasSubstr(c.reason)) << c.rule;
        EXPECT_THROW(Recurrence(c.rule, day("2025-01-01")), Error) << c.rule;
    }
    EXPECT_EQ(Recurrence::problemWith("FREQ=MONTHLY;BYMONTHDAY=28,29,30;BYSETPOS=-1"), "");
}

TEST(Recurrence, ARuleThatNeverMatchesAgainGivesTheStartAlone)
{
    const Recurrence never("FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30", day("2025-01-01"));
    EXPECT_THAT(isoDates(never.datesThrough(day("2040-01-01"))), ElementsAreArray({"2025-01-01"}));
}

// Starting the walk at a later day gives the very dates the whole walk gives from there:
// every pattern the window writes, a start the rule does not produce, COUNT and UNTIL.
TEST(Recurrence, AWalkFromALaterDayGivesTheSameDates)
{
    const char* const rules[] = {
        "FREQ=MONTHLY;BYMONTHDAY=-1",
        "FREQ=MONTHLY;INTERVAL=2;BYMONTHDAY=28,29,30,31;BYSETPOS=-1",
        "FREQ=MONTHLY;BYDAY=-1FR",
        "FREQ=MONTHLY;INTERVAL=3;BYDAY=2WE",
        "FREQ=MONTHLY;BYMONTHDAY=1,15",
        "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,TH",
        "FREQ=DAILY;INTERVAL=10",
        "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29",
        "FREQ=MONTHLY;BYMONTHDAY=15;UNTIL=20260615",
        "FREQ=MONTHLY;COUNT=30",
    };
    const char* const firsts[] = {"2016-02-29", "2019-01-01", "2024-03-16", "2026-06-15"};
    for (const char* rule : rules) {
        for (const char* start : {"2016-01-31", "2016-02-03"}) {
            const Recurrence recurrence(rule, day(start));
            for (const char* first : firsts) {
                std::vector<int32_t> whole;
                recurrence.forEach([&](int32_t d) {
                    if (d >= day(first))
                        whole.push_back(d);
                    return whole.size() < 40;
                });
                std::vector<int32_t> later;
                recurrence.forEachFrom(day(first), [&](int32_t d) {
                    later.push_back(d);
                    return later.size() < 40;
                });
                EXPECT_EQ(isoDates(later), isoDates(whole))
                    << rule << " from " << start << ", walked from " << first;
            }
        }
    }
}

TEST(GreekCalendar, OrthodoxEasterAcrossYears)
{
    // Julian and Gregorian Easter fall together in some years (2010, 2014, 2017, 2025).
    const char* const easters[] = {"2000-04-30", "2008-04-27", "2010-04-04", "2014-04-20",
                                   "2017-04-16", "2020-04-19", "2021-05-02", "2022-04-24",
                                   "2023-04-16", "2024-05-05", "2025-04-20", "2026-04-12",
                                   "2027-05-02"};
    for (const char* easter : easters) {
        const int year = days::toCivil(day(easter)).year;
        EXPECT_EQ(isoDate(holidays::orthodoxEaster(year)), easter);
    }
}

TEST(GreekCalendar, PublicHolidays)
{
    const char* const holidays[] = {
        // fixed
        "2025-01-01", "2025-01-06", "2025-03-25", "2025-05-01", "2025-08-15", "2025-10-28",
        "2025-12-25", "2025-12-26",
        // Clean Monday, Good Friday, Easter Monday, Holy Spirit Monday of 2023, 2024, 2025
        "2023-02-27", "2023-04-14", "2023-04-17", "2023-06-05", "2024-03-18", "2024-05-03",
        "2024-05-06", "2024-06-24", "2025-03-03", "2025-04-18", "2025-04-21", "2025-06-09"};
    for (const char* holiday : holidays)
        EXPECT_TRUE(holidays::isPublicHoliday(day(holiday))) << holiday;
    const char* const ordinary[] = {"2025-01-02", "2025-04-20" /* Easter is a Sunday anyway */,
                                    "2025-04-22", "2024-04-22",
                                    "2024-06-17", "2025-06-10",
                                    "2024-03-19", "2025-08-14"};
    for (const char* plain : ordinary)
        EXPECT_FALSE(holidays::isPublicHoliday(day(plain))) << plain;
}

TEST(GreekCalendar, ShiftsToTheNearestWorkingDay)
{
    const struct
    {
        const char* date;
        holidays::Shift shift;
        const char* expected;
    } cases[] = {
        {"2025-02-01", holidays::Shift::Before, "2025-01-31"}, // Saturday
        {"2025-02-01", holidays::Shift::After, "2025-02-03"},
        {"2025-02-01", holidays::Shift::None, "2025-02-01"},
        {"2025-05-01", holidays::Shift::Before, "2025-04-30"}, // a Thursday holiday
        {"2025-05-01", holidays::Shift::After, "2025-05-02"},
        {"2024-05-05", holidays::Shift::Before, "2024-05-02"}, // Easter: over Good Friday
        {"2024-05-05", holidays::Shift::After, "2024-05-07"},  // and over Easter Monday
        {"2025-12-25", holidays::Shift::After, "2025-12-29"},  // both Christmas days, a weekend
        {"2025-12-25", holidays::Shift::Before, "2025-12-24"},
        {"2026-01-01", holidays::Shift::Before, "2025-12-31"}, // into the year before
        {"2025-03-01", holidays::Shift::After, "2025-03-04"},  // a weekend, then Clean Monday
        {"2025-06-08", holidays::Shift::After, "2025-06-10"},  // Sunday, then Holy Spirit Monday
        {"2025-06-10", holidays::Shift::Before, "2025-06-10"}, // a working day stays
    };
    for (const auto& c : cases)
        EXPECT_EQ(isoDate(holidays::shiftToWorkingDay(day(c.date), c.shift)), c.expected)
            << c.date << " " << static_cast<int>(c.shift);
}

Schedule monthly(const char* name, const char* start, const char* rule, ScheduleMode mode,
                 int ahead, holidays::Shift shift = holidays::Shift::None)
{
    Schedule schedule;
    schedule.name = name;
    schedule.catNum = 1;
    schedule.pliromi = 50;
    schedule.start = day(start);
    schedule.rule = rule;
    schedule.mode = mode;
    schedule.ahead = ahead;
    schedule.shift = shift;
    return schedule;
}

std::vector<std::pair<size_t, std::string>> listed(const std::vector<Occurrence>& occurrences)
{
    std::vector<std::pair<size_t, std::string>> result;
    for (const Occurrence& occurrence : occurrences)
        result.emplace_back(occurrence.schedule, isoDate(occurrence.date));
    return result;
}

using Listed = std::vector<std::pair<size_t, std::string>>;

TEST(Schedules, OccurrencesInARangeFollowTheirMovedDates)
{
    const std::vector<Schedule> schedules{
        // The 1st, moved after weekends and holidays: 1/3/2025 is a Saturday before Clean
        // Monday; 1/6/2025 a Sunday.
        monthly("rent", "2025-01-01", "FREQ=MONTHLY;BYMONTHDAY=1", ScheduleMode::Auto, 0,
                holidays::Shift::After),
        // The last day, moved before: 31/5/2025 is a Saturday.
        monthly("salary", "2025-01-31", "FREQ=MONTHLY;BYMONTHDAY=-1", ScheduleMode::Auto, 0,
                holidays::Shift::Before),
        monthly("water", "2025-03-04", "FREQ=MONTHLY;INTERVAL=3", ScheduleMode::Remind, 0),
    };
    EXPECT_EQ(listed(occurrencesBetween(schedules, day("2025-02-28"), day("2025-06-02"))),
              (Listed{{1, "2025-02-28"},
                      {0, "2025-03-04"},
                      {2, "2025-03-04"},
                      {1, "2025-03-31"},
                      {0, "2025-04-01"},
                      {1, "2025-04-30"},
                      {0, "2025-05-02"},
                      {1, "2025-05-30"},
                      {0, "2025-06-02"}}));
    // The range is that of the moved dates: 1/6 moved to 2/6 is out of a range ending 1/6,
    // and 31/5 moved to 30/5 is in a range that starts on 30/5.
    EXPECT_EQ(listed(occurrencesBetween(schedules, day("2025-05-30"), day("2025-06-01"))),
              (Listed{{1, "2025-05-30"}}));
}

TEST(Schedules, DueListAndHandlingOutOfTurn)
{
    std::vector<Schedule> schedules{
        monthly("phone", "2025-01-10", "FREQ=MONTHLY", ScheduleMode::Remind, 3),
        monthly("rent", "2025-01-01", "FREQ=MONTHLY", ScheduleMode::Auto, 0),
    };
    const int32_t today = day("2025-02-07");
    EXPECT_EQ(listed(dueOccurrences(schedules, today)),
              (Listed{{0, "2025-01-10"}, {0, "2025-02-10"}}));
    EXPECT_EQ(listed(autoOccurrences(schedules, today)),
              (Listed{{1, "2025-01-01"}, {1, "2025-02-01"}}));

    Schedule& phone = schedules[0];
    // Skipped ahead of its turn, then the older one handled: both fold into one date.
    markHandled(phone, day("2025-02-10"));
    EXPECT_EQ(phone.handledLater, std::vector<int32_t>{day("2025-02-10")});
    EXPECT_EQ(listed(dueOccurrences(schedules, today)), (Listed{{0, "2025-01-10"}}));
    markHandled(phone, day("2025-01-10"));
    EXPECT_EQ(phone.handledThrough, day("2025-02-10"));
    EXPECT_TRUE(phone.handledLater.empty());
    EXPECT_TRUE(dueOccurrences(schedules, today).empty());

    // Moved: due from `ahead` days before its new date, handled by its rule date.
    moveOccurrence(phone, day("2025-03-10"), day("2025-03-20"));
    EXPECT_TRUE(dueOccurrences(schedules, day("2025-03-16")).empty());
    EXPECT_EQ(listed(dueOccurrences(schedules, day("2025-03-17"))), (Listed{{0, "2025-03-20"}}));
    const std::vector<Occurrence> due = dueOccurrences(schedules, day("2025-03-17"));
    EXPECT_EQ(due[0].ruleDate, day("2025-03-10"));
    markHandled(phone, due[0].ruleDate);
    EXPECT_TRUE(phone.moved.empty());
    EXPECT_THROW(moveOccurrence(phone, day("2025-03-10"), day("2025-03-21")), Error);

    // Moved to a later date than the next one, it still lists in date order.
    moveOccurrence(phone, day("2025-04-10"), day("2025-05-12"));
    EXPECT_EQ(listed(dueOccurrences(schedules, day("2025-05-12"))),
              (Listed{{0, "2025-05-10"}, {0, "2025-05-12"}}));
}

TEST(Schedules, ACountedScheduleEndsAndLeavesNothingDue)
{
    std::vector<Schedule> schedules{
        monthly("loan", "2025-01-05", "FREQ=MONTHLY;COUNT=2", ScheduleMode::Remind, 0)};
    for (const Occurrence& occurrence : dueOccurrences(schedules, day("2030-01-01")))
        markHandled(schedules[0], occurrence.ruleDate);
    EXPECT_EQ(schedules[0].handledThrough, day("2025-02-05"));
    EXPECT_TRUE(dueOccurrences(schedules, day("2030-01-01")).empty());
}

TEST(Schedules, ThePartRoundTripsAndRefusesDamage)
{
    Schedule full = monthly("\xc4\xc5\xc7", "2025-01-31", "FREQ=MONTHLY;BYMONTHDAY=-1",
                            ScheduleMode::Remind, 5, holidays::Shift::Before);
    full.eispraxi = 12.5;
    full.pliromi.reset();
    full.perigrafi = "bill";
    full.handledThrough = day("2025-03-31");
    full.handledLater = {day("2025-05-31")};
    full.moved[day("2025-04-30")] = day("2025-05-02");
    const std::vector<Schedule> schedules{
        full, monthly("b", "2025-01-01", "FREQ=DAILY", ScheduleMode::Auto, 0)};
    const std::vector<uint8_t> bytes = encodeSchedules(schedules);
    EXPECT_EQ(decodeSchedules(bytes), schedules);

    ASSERT_FALSE(bytes.empty());
    const std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 1);
    std::vector<uint8_t> longer = bytes;
    longer.push_back(0);
    std::vector<uint8_t> newer = bytes;
    newer[1] = 2; // the part's version
    for (const auto& damaged : {cut, longer, newer, std::vector<uint8_t>{}})
        EXPECT_THROW(decodeSchedules(damaged), Error);

    Schedule badRule = full;
    badRule.rule = "FREQ=SECONDLY";
    EXPECT_THROW(decodeSchedules(encodeSchedules({badRule})), Error);
}

// The patterns the window offers, the rules they write, and the dates those give.
TEST(RulePattern, WritesTheRuleAndReadsItBack)
{
    using Kind = RulePattern::Kind;
    const auto pattern = [](Kind kind, auto&&... setters) {
        RulePattern p;
        p.kind = kind;
        (setters(p), ...);
        return p;
    };
    const struct
    {
        RulePattern pattern;
        const char* rule;
        const char* start;
        std::vector<std::string> first;
    } cases[] = {
        {pattern(Kind::EveryDays, [](RulePattern& p) { p.interval = 3; }),
         "FREQ=DAILY;INTERVAL=3",
         "2025-02-27",
         {"2025-02-27", "2025-03-02"}},
        {pattern(Kind::EveryWeeks, [](RulePattern& p) { p.interval = 2; }),
         "FREQ=WEEKLY;INTERVAL=2",
         "2025-01-03",
         {"2025-01-03", "2025-01-17"}},
        {pattern(Kind::EveryMonths, [](RulePattern& p) { p.day = 10; }),
         "FREQ=MONTHLY;BYMONTHDAY=10",
         "2025-01-10",
         {"2025-01-10", "2025-02-10"}},
        {pattern(Kind::EveryMonths, [](RulePattern& p) { p.day = 30; }),
         "FREQ=MONTHLY;BYMONTHDAY=28,29,30;BYSETPOS=-1",
         "2025-01-30",
         {"2025-01-30", "2025-02-28", "2025-03-30"}},
        {pattern(Kind::EveryMonths,
                 [](RulePattern& p) {
                     p.day = 31;
                     p.interval = 2;
                 }),
         "FREQ=MONTHLY;INTERVAL=2;BYMONTHDAY=28,29,30,31;BYSETPOS=-1",
         "2024-12-31",
         {"2024-12-31", "2025-02-28", "2025-04-30"}},
        {pattern(Kind::LastDay, [](RulePattern&) {}),
         "FREQ=MONTHLY;BYMONTHDAY=-1",
         "2025-01-31",
         {"2025-01-31", "2025-02-28"}},
        {pattern(Kind::NthWeekday,
                 [](RulePattern& p) {
                     p.ordinal = -1;
                     p.weekday = 4;
                 }),
         "FREQ=MONTHLY;BYDAY=-1FR",
         "2025-01-31",
         {"2025-01-31", "2025-02-28"}},
        {pattern(Kind::NthWeekday,
                 [](RulePattern& p) {
                     p.ordinal = 2;
                     p.weekday = 2;
                     p.end = RulePattern::End::Count;
                     p.count = 2;
                 }),
         "FREQ=MONTHLY;BYDAY=2WE;COUNT=2",
         "2025-01-08",
         {"2025-01-08", "2025-02-12"}},
        {pattern(Kind::TwiceMonthly,
                 [](RulePattern& p) {
                     p.day = 15;
                     p.secondDay = 1;
                 }),
         "FREQ=MONTHLY;BYMONTHDAY=1,15",
         "2025-01-15",
         {"2025-01-15", "2025-02-01", "2025-02-15"}},
        {pattern(Kind::TwiceMonthly,
                 [](RulePattern& p) {
                     p.day = 15;
                     p.secondDay = 30;
                     p.end = RulePattern::End::Until;
                     p.until = day("2025-03-15");
                 }),
         "FREQ=MONTHLY;BYMONTHDAY=15,28,29,30;BYSETPOS=1,-1;UNTIL=20250315",
         "2025-01-30",
         {"2025-01-30", "2025-02-15", "2025-02-28", "2025-03-15"}},
        {pattern(Kind::EveryYears, [](RulePattern&) {}),
         "FREQ=YEARLY",
         "2024-02-29",
         {"2024-02-29", "2028-02-29"}},
    };
    for (const auto& c : cases) {
        const std::string rule = writeRule(c.pattern);
        EXPECT_EQ(rule, c.rule);
        const auto read = readRule(rule);
        ASSERT_TRUE(read) << rule;
        EXPECT_EQ(writeRule(*read), rule);
        const Recurrence recurrence(rule, day(c.start));
        EXPECT_THAT(isoDates(recurrence.firstDates(c.first.size() + 1)),
                    ::testing::IsSupersetOf(c.first))
            << rule;
        EXPECT_EQ(isoDates(recurrence.firstDates(c.first.size())), c.first) << rule;
    }
    for (const char* other :
         {"FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1", "FREQ=DAILY;BYMONTH=3",
          "FREQ=MONTHLY;BYMONTHDAY=29,30", "FREQ=MONTHLY;BYDAY=5MO", "nonsense"})
        EXPECT_FALSE(readRule(other)) << other;
}

} // namespace
} // namespace tamisko
