// What the taxes editor edits: the register's five taxes, with the rules
// for applying an edit and packing them. Tax i is record i; departments
// refer to taxes by that position, so an edit never moves a tax.
#pragma once

#include <QString>
#include <array>
#include <optional>

#include "Talvek_types.h"

class TaxesEditorData {
public:
    static constexpr int TaxCount = 5;

    // Unpacks the 5 packed tax records (120 bytes).
    void fill(const uint8_t *taxRecords);

    const _TalvekTax &tax(int index) const { return m_taxes.at(static_cast<size_t>(index)); }
    QString name(int index) const;
    // The rate as the edit shows it, in percent (1250 gives 12.5).
    double ratePercent(int index) const;

    // Stores an edit into tax `index`; `percent` is the rate in percent.
    // Returns the message to show when the edit is refused.
    std::optional<QString> apply(int index, const QString &name, double percent, bool inclusive);

    // Packs the 5 taxes into `taxRecords` (120 bytes): 0 or the first
    // failing pack's result.
    int32_t pack(uint8_t *taxRecords) const;

private:
    std::array<_TalvekTax, TaxCount> m_taxes{};
};
