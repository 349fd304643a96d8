/*
 * Holds the 16 departments and 5 taxes unpacked from the register's blocks, and checks each edit
 * before storing it. Edits change only the department copies. pack writes these back record by
 * record and stops at the first failure.
 */
#include "Udeptsdata.h"

#include <QLocale>

#include "Ucodepage.h"
#include "Urecordname.h"
#include "qvtalvek.h"

namespace {
constexpr size_t DeptNameBytes = 12;
}

void DeptsEditorData::fill(const uint8_t *deptBlock, const uint8_t *taxRecords) {
    // Record i starts at i times the record size in each block.
    for (int i = 0; i < DeptCount; ++i)
        qv_talvek_unpack_dept(&m_depts[static_cast<size_t>(i)], deptBlock + TALVEK_DEPT_SIZE * i);
    for (int i = 0; i < TaxCount; ++i)
        qv_talvek_unpack_tax(&m_taxes[static_cast<size_t>(i)], taxRecords + TALVEK_TAX_SIZE * i);
}

QString DeptsEditorData::deptName(int index) const {
    // Reads the fixed name field up to its first zero byte, so a full field needs no terminator.
    return fromAnsi(dept(index).name, static_cast<int>(sizeof(_TalvekDept::name)));
}

QString DeptsEditorData::taxName(int index) const {
    return fromAnsi(tax(index).name, static_cast<int>(sizeof(_TalvekTax::name)));
}

int DeptsEditorData::taxIndexOf(int deptIndex) const {
    const int number = dept(deptIndex).tax;
    // Stored tax numbers are 1-based with 0 for none: 3 gives list position 2, while 0 or 6 give
    // -1.
    return number >= 1 && number <= TaxCount ? number - 1 : -1;
}

std::optional<QString> DeptsEditorData::apply(int index, const QString &name, int digits,
                                              int taxIndex) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Имя не может быть пустым");
    // at() throws std::out_of_range for an index outside 0 to 15 before the record is changed.
    _TalvekDept &d = m_depts.at(static_cast<size_t>(index));
    storeRecordName(d.name, sizeof d.name, DeptNameBytes, trimmed);
    d.digits = static_cast<uint8_t>(digits);
    // Any position outside the five taxes stores 0, meaning no tax.
    d.tax = static_cast<uint8_t>(taxIndex >= 0 && taxIndex < TaxCount ? taxIndex + 1 : 0);
    return std::nullopt;
}

int32_t DeptsEditorData::pack(uint8_t *deptBlock) const {
    for (int i = 0; i < DeptCount; ++i) {
        const int32_t result = qv_talvek_pack_dept(deptBlock + TALVEK_DEPT_SIZE * i,
                                                   &m_depts[static_cast<size_t>(i)]);
        // Departments packed before the failure stay written in deptBlock.
        if (result != 0)
            return result;
    }
    return 0;
}

QString taxRateText(uint16_t rate) {
    QLocale locale;
    // The user's locale decides the decimal separator, with grouping turned off; a rate of 5 gives
    // "0.05%".
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(rate / 100.0, 'f', 2) + QLatin1Char('%');
}
