#pragma once

#include <cstdint>

// The Greek working calendar: weekends, the fixed public holidays and those that follow
// the Orthodox Easter.
namespace tamisko::holidays {

// The day number of the Orthodox Easter Sunday of a Gregorian year (1583 to 4099).
int32_t orthodoxEaster(int year);

// 1/1, 6/1, 25/3, 1/5, 15/8, 28/10, 25/12, 26/12, and Clean Monday, Good Friday, Easter
// Monday and the Holy Spirit Monday.
bool isPublicHoliday(int32_t day);
// Not a Saturday, a Sunday or a public holiday.
bool isWorkingDay(int32_t day);

enum class Shift
{
    None,   // keep the date
    Before, // to the nearest working day before
    After,  // to the nearest working day after
};
int32_t shiftToWorkingDay(int32_t day, Shift shift);

} // namespace tamisko::holidays
