/*
 * Converts between a limits record and the editor's values. Counts of ten-thousandths become
 * rounded doubles, and doubles go back to counts by truncation. The one-based default department
 * becomes a list position, and the two flag bits become switches. validate checks the three
 * amounts before toLimits builds the record to upload.
 */
#include "Ulimitsdata.h"

#include "Umoney.h"

namespace Ulimits {

namespace {
constexpr int AmountDecimals = 4;

double shown(uint64_t count) {
    return Umoney::unscaled(count, Umoney::AmountScale, AmountDecimals);
}

uint64_t stored(double value) { return Umoney::scaledTrunc(value, Umoney::AmountScale); }

// Compares after rounding to four places, so 0.00004 counts as zero and fails.
bool positive(double value) { return Umoney::roundTo(value, AmountDecimals) > 0.0; }
}  // namespace

LimitsValues toValues(const _TalvekLimits &limits) {
    LimitsValues v;
    v.maxDept = limits.maxDept;
    // Department 3 shows at position 2; 0 or anything above DeptCount shows as none.
    v.defDeptIndex = limits.defDept >= 1 && limits.defDept <= DeptCount ? limits.defDept - 1 : -1;
    v.maxPrice = shown(limits.maxPrice);
    v.maxDeposit = shown(limits.maxDeposit);
    v.maxQuant = shown(limits.maxQuant);
    v.autoIncass = (limits.flags & TALVEK_LIMIT_AUTOINCASS) != 0;
    v.editPrice = (limits.flags & TALVEK_LIMIT_EDITPRICE) != 0;
    return v;
}

std::optional<QString> validate(const LimitsValues &values) {
    if (!positive(values.maxPrice))
        return QStringLiteral("Некорректное значением Макс.цены");
    if (!positive(values.maxDeposit))
        return QStringLiteral("Некорректное значением Макс.депозита");
    if (!positive(values.maxQuant))
        return QStringLiteral("Некорректное значением Макс.количества");
    return std::nullopt;
}

_TalvekLimits toLimits(const LimitsValues &values) {
    _TalvekLimits l{};
    l.maxDept = static_cast<uint8_t>(values.maxDept);
    l.defDept = static_cast<uint8_t>(values.defDeptIndex >= 0 ? values.defDeptIndex + 1 : 0);
    l.maxPrice = stored(values.maxPrice);
    l.maxDeposit = stored(values.maxDeposit);
    l.maxQuant = stored(values.maxQuant);
    // Flag bits other than these two are not carried over from any earlier record.
    l.flags = (values.autoIncass ? TALVEK_LIMIT_AUTOINCASS : 0u) |
              (values.editPrice ? TALVEK_LIMIT_EDITPRICE : 0u);
    return l;
}

std::optional<int> defDeptForCount(int count, int defDeptIndex) {
    const int defDept = defDeptIndex + 1;  // 0 when none is chosen
    // Example: count 3 with position 5 (department 6) moves to position 2, the last of three; with
    // a count of 1 or less nothing moves.
    if (count < defDept && count > 1)
        return count - 1;
    return std::nullopt;
}

}  // namespace Ulimits

