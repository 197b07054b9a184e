#include "platform/Dates.h"

#include "data/Month.h"

#include <cmath>

namespace tamisko {
namespace {

const QDate kDayZero(1899, 12, 30);

} // namespace

QDate toQDate(double dayNumber)
{
    return kDayZero.addDays(static_cast<qint64>(std::floor(dayNumber)));
}

double toDayNumber(const QDate& date)
{
    return static_cast<double>(kDayZero.daysTo(date));
}

QString monthName(int month)
{
    static const char* const kNames[] = {
        "Ιανουάριος", "Φεβρουάριος", "Μάρτιος",     "Απρίλιος",  "Μάιος",     "Ιούνιος",
        "Ιούλιος",    "Αύγουστος",   "Σεπτέμβριος", "Οκτώβριος", "Νοέμβριος", "Δεκέμβριος",
    };
    return month >= 1 && month <= 12 ? QString::fromUtf8(kNames[month - 1]) : QString();
}

QString monthTitle(const Month& month)
{
    return monthName(month.month()) + QLatin1Char(' ') + QString::number(month.year());
}

} // namespace tamisko
