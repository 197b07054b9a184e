#include "data/GreekCalendar.h"

#include "data/DayNumber.h"

namespace tamisko::holidays {

int32_t orthodoxEaster(int year)
{
    // Meeus' Julian Easter, then moved to the Gregorian calendar by the difference
    // between the two calendars in that year's March and April.
    const int a = year % 4;
    const int b = year % 7;
    const int c = year % 19;
    const int d = (19 * c + 15) % 30;
    const int e = (2 * a + 4 * b - d + 34) % 7;
    const int month = (d + e + 114) / 31;
    const int day = (d + e + 114) % 31 + 1;
    const int julianLag = year / 100 - year / 400 - 2;
    return days::fromCivil({year, month, day}) + julianLag;
}

bool isPublicHoliday(int32_t day)
{
    const days::CivilDate date = days::toCivil(day);
    struct MonthDay
    {
        int month;
        int day;
    };
    static constexpr MonthDay fixed[] = {{1, 1},  {1, 6},   {3, 25},  {5, 1},
                                         {8, 15}, {10, 28}, {12, 25}, {12, 26}};
    for (const MonthDay& holiday : fixed) {
        if (date.month == holiday.month && date.day == holiday.day)
            return true;
    }
    // Every Easter holiday lies between February and June.
    if (date.month < 2 || date.month > 6)
        return false;
    const int32_t fromEaster = day - orthodoxEaster(date.year);
    return fromEaster == -48 || fromEaster == -2 || fromEaster == 1 || fromEaster == 50;
}

bool isWorkingDay(int32_t day)
{
    const int weekday = days::dayOfWeek(day);
    return weekday != 0 && weekday != 6 && !isPublicHoliday(day);
}

int32_t shiftToWorkingDay(int32_t day, Shift shift)
{
    if (shift == Shift::None)
        return day;
    const int32_t step = shift == Shift::Before ? -1 : 1;
    while (!isWorkingDay(day))
        day += step;
    return day;
}

} // namespace tamisko::holidays
