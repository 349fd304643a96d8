/*
 * Holds the five unpacked tax records. fill() unpacks them from consecutive TALVEK_TAX_SIZE slots,
 * apply() validates an edit and writes it into one record, and pack() writes them back to the same
 * slots.
 */
#include "Utaxesdata.h"

#include <algorithm>

#include "Ucodepage.h"
#include "Umoney.h"
#include "Urecordname.h"
#include "qvtalvek.h"

namespace {
// Matches the 19 name bytes that qv_talvek_pack_tax copies from the name field.
constexpr size_t TaxNameBytes = 19;
constexpr uint64_t MaxRate = 9999;  // below 100 %
}

void TaxesEditorData::fill(const uint8_t *taxRecords) {
    for (int i = 0; i < TaxCount; ++i)
        qv_talvek_unpack_tax(&m_taxes[static_cast<size_t>(i)], taxRecords + TALVEK_TAX_SIZE * i);
}

QString TaxesEditorData::name(int index) const {
    return fromAnsi(tax(index).name, static_cast<int>(sizeof(_TalvekTax::name)));
}

double TaxesEditorData::ratePercent(int index) const {
    return tax(index).rate / Umoney::RateScale;
}

std::optional<QString> TaxesEditorData::apply(int index, const QString &name, double percent,
                                              bool inclusive) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Имя не может быть пустым");
    // Written as a negated range test so that NaN, which fails every comparison, is refused too.
    if (!(percent >= 0.0 && percent < 100.0))
        return QStringLiteral("Значение ставки некорректное");
    _TalvekTax &t = m_taxes.at(static_cast<size_t>(index));
    storeRecordName(t.name, sizeof t.name, TaxNameBytes, trimmed);
    // The cap keeps the stored rate at 9999 or less, under 100 % at the scale where 1250 means
    // 12.5.
    t.rate = static_cast<uint16_t>(std::min(Umoney::scaledTrunc(percent, Umoney::RateScale), MaxRate));
    t.inclusive = inclusive ? 1 : 0;
    return std::nullopt;
}

int32_t TaxesEditorData::pack(uint8_t *taxRecords) const {
    for (int i = 0; i < TaxCount; ++i) {
        const int32_t result = qv_talvek_pack_tax(taxRecords + TALVEK_TAX_SIZE * i,
                                                  &m_taxes[static_cast<size_t>(i)]);
        if (result != 0)
            return result;
    }
    return 0;
}
