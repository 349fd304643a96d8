// The limits editor's rules, apart from its widgets: how a limits record
// becomes the values the controls show, how those values are checked and
// turned back into a record, and how the default department follows the
// number of departments.
#pragma once

#include <QString>
#include <optional>

#include "Talvek_types.h"

// What the controls hold.
struct LimitsValues {
    int maxDept = 1;
    int defDeptIndex = -1;  // position in the department list, -1 = none
    double maxPrice = 0.0;  // values, not counts
    double maxDeposit = 0.0;
    double maxQuant = 0.0;
    bool autoIncass = false;
    bool editPrice = false;
};

namespace Ulimits {

constexpr int DeptCount = 16;

// The record as the controls show it (amounts divided by 10000, rounded to
// four places; a default department past the list shows as none).
LimitsValues toValues(const _TalvekLimits &limits);

// The first failed check's message, or nothing when the values may go.
std::optional<QString> validate(const LimitsValues &values);

// The record to upload: amounts times 10000 truncated, flags from the two
// switches only.
_TalvekLimits toLimits(const LimitsValues &values);

// The default department after the count became `count`: a new position
// when it must move to stay within the count, nothing otherwise.
std::optional<int> defDeptForCount(int count, int defDeptIndex);

}  // namespace Ulimits
