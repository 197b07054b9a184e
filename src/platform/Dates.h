#pragma once

#include <QDate>
#include <QString>

namespace tamisko {
class Month;
}

// Day numbers (day 0 = 30 December 1899) as the widgets' dates.
namespace tamisko {

QDate toQDate(double dayNumber);
double toDayNumber(const QDate& date);

// "Αύγουστος" for 8: the month's name as a heading or a date names it.
QString monthName(int month);
// "Αύγουστος 2026".
QString monthTitle(const Month& month);

} // namespace tamisko
