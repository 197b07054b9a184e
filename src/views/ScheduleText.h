#pragma once

#include "data/RegionalSettings.h"
#include "data/RulePattern.h"
#include "data/Schedules.h"

#include <QString>
#include <QStringList>

namespace tamisko {

// A schedule's recurrence in plain Greek ("Κάθε μήνα στις 30 (ή την τελευταία)"); a rule
// of another form shows as its text.
QString describeRule(const std::string& rule, const RegionalSettings& settings);

// The names the windows offer, in the enumerations' order.
const QStringList& weekdayNames(); // Δευτέρα .. Κυριακή
const QStringList& shiftNames();   // none, before, after
const QStringList& modeNames();    // auto, remind

// "3 εκκρεμείς", "1 εκκρεμής".
QString dueCountText(int count);

} // namespace tamisko
