// What the departments editor edits: the 16 departments and the 5 taxes
// they pick from, with the rules for applying an edit and packing the
// department block. Position is identity: department i is record i.
#pragma once

#include <QString>
#include <array>
#include <optional>

#include "Talvek_types.h"

class DeptsEditorData {
public:
    static constexpr int DeptCount = 16;
    static constexpr int TaxCount = 5;

    // Unpacks the department block (256 bytes) and the 5 tax records (120 bytes).
    void fill(const uint8_t *deptBlock, const uint8_t *taxRecords);

    const _TalvekDept &dept(int index) const { return m_depts.at(static_cast<size_t>(index)); }
    const _TalvekTax &tax(int index) const { return m_taxes.at(static_cast<size_t>(index)); }
    QString deptName(int index) const;
    QString taxName(int index) const;

    // The tax list position a department shows: tax - 1, or -1 for none
    // (also for a stored number past the five taxes).
    int taxIndexOf(int deptIndex) const;

    // Stores an edit into department `index`; `taxIndex` -1 means no tax.
    // Returns the message to show when the edit is refused.
    std::optional<QString> apply(int index, const QString &name, int digits, int taxIndex);

    // Packs the 16 departments into `deptBlock` (256 bytes): 0 or the
    // first failing pack's result.
    int32_t pack(uint8_t *deptBlock) const;

private:
    std::array<_TalvekDept, DeptCount> m_depts{};
    // Filled in place and never resized: the tax list items refer to these.
    std::array<_TalvekTax, TaxCount> m_taxes{};
};

// A rate in hundredths of a percent as the label shows it: 1250 gives
// "12.50%" with the user's decimal separator.
QString taxRateText(uint16_t rate);
