#include "views/ScheduleText.h"

#include "data/Format.h"

namespace tamisko {
namespace {

QString every(int interval, const QString& one, const QString& many)
{
    return interval == 1 ? one : QStringLiteral("Κάθε %1 %2").arg(interval).arg(many);
}

QString dayText(int day)
{
    return day > 28
               ? QStringLiteral("στις %1 (ή την τελευταία ημέρα στους μικρότερους μήνες)").arg(day)
               : QStringLiteral("στις %1").arg(day);
}

QString ordinalText(int ordinal)
{
    return ordinal < 0 ? QStringLiteral("την τελευταία") : QStringLiteral("την %1η").arg(ordinal);
}

} // namespace

const QStringList& weekdayNames()
{
    static const QStringList names{QStringLiteral("Δευτέρα"),   QStringLiteral("Τρίτη"),
                                   QStringLiteral("Τετάρτη"),   QStringLiteral("Πέμπτη"),
                                   QStringLiteral("Παρασκευή"), QStringLiteral("Σάββατο"),
                                   QStringLiteral("Κυριακή")};
    return names;
}

const QStringList& shiftNames()
{
    static const QStringList names{QStringLiteral("Όπως πέφτει"),
                                   QStringLiteral("Την προηγούμενη εργάσιμη"),
                                   QStringLiteral("Την επόμενη εργάσιμη")};
    return names;
}

const QStringList& modeNames()
{
    static const QStringList names{QStringLiteral("Αυτόματη καταχώρηση"),
                                   QStringLiteral("Υπενθύμιση")};
    return names;
}

QString dueCountText(int count)
{
    return count == 1 ? QStringLiteral("1 εκκρεμής") : QStringLiteral("%1 εκκρεμείς").arg(count);
}

QString describeRule(const std::string& rule, const RegionalSettings& settings)
{
    const auto pattern = readRule(rule);
    if (!pattern)
        return QStringLiteral("Κανόνας %1").arg(QString::fromStdString(rule));
    using Kind = RulePattern::Kind;
    const int n = pattern->interval;
    const QString months = every(n, QStringLiteral("Κάθε μήνα"), QStringLiteral("μήνες"));
    QString text;
    switch (pattern->kind) {
    case Kind::EveryDays:
        text = every(n, QStringLiteral("Κάθε ημέρα"), QStringLiteral("ημέρες"));
        break;
    case Kind::EveryWeeks:
        text = every(n, QStringLiteral("Κάθε εβδομάδα"), QStringLiteral("εβδομάδες"));
        break;
    case Kind::EveryMonths:
        text = months + u' ' + dayText(pattern->day);
        break;
    case Kind::LastDay:
        text = months + QStringLiteral(" την τελευταία ημέρα");
        break;
    case Kind::NthWeekday:
        text = months + u' ' + ordinalText(pattern->ordinal) + u' ' +
               weekdayNames().at(pattern->weekday);
        break;
    case Kind::TwiceMonthly:
        text = QStringLiteral("Δύο φορές τον μήνα, στις %1 και %2")
                   .arg(pattern->day)
                   .arg(pattern->secondDay > 28
                            ? QStringLiteral("%1 (ή την τελευταία)").arg(pattern->secondDay)
                            : QString::number(pattern->secondDay));
        break;
    case Kind::EveryYears:
        text = every(n, QStringLiteral("Κάθε χρόνο"), QStringLiteral("χρόνια"));
        break;
    }
    if (pattern->end == RulePattern::End::Until)
        text += QStringLiteral(", έως %1")
                    .arg(QString::fromStdString(formatDate(pattern->until, settings)));
    else if (pattern->end == RulePattern::End::Count)
        text += QStringLiteral(", %1 φορές").arg(pattern->count);
    return text;
}

} // namespace tamisko
