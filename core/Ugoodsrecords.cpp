/*
 * Converts goods rows to and from the register's goods records and moves them through the transfer
 * queue. An upload empties the queue, writes one filler record of all 0xFF bytes, and then writes
 * each row packed with record numbers 1, 2, 3 and so on. A download takes whole packed records out
 * of the queue and drops those numbered 0 or 0xFFFF. A record holds the price as a double, and a
 * row holds it as ten-thousandths. uploadRefusal runs the table's row check before it checks
 * capacity, and the result texts give a user-facing line for each transfer.
 */
#include "Ugoodsrecords.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Ucodepage.h"
#include "qvtalvek.h"

namespace GoodsRecords {
namespace {

// Text cut to `chars` characters, in the register's code page, into a
// zero-filled member of `size` bytes (the last byte stays the terminator).
void copyText(char *member, size_t size, const QString &text, int chars) {
    // left(chars) cuts by characters. The copy then stops at size - 1 bytes, so the member's last
    // byte stays 0 even when the encoded text is longer. The member must already be zeroed, as
    // goodsFromRow does.
    const QByteArray bytes = toAnsi(text.left(chars));
    std::memcpy(member, bytes.constData(), std::min(static_cast<size_t>(bytes.size()), size - 1));
}

qint64 toTenThousandths(double price) {
    // For example, 12.5 becomes 125000.
    const double scaled = std::round(price * 10000.0);
    // A damaged record may carry any 64-bit pattern; keep it in range so
    // that the row check can mark it.
    if (!(scaled > -9.2233720368547758e18))
        return std::numeric_limits<qint64>::min();
    if (!(scaled < 9.2233720368547758e18))
        return std::numeric_limits<qint64>::max();
    return static_cast<qint64>(scaled);
}

}  // namespace

QString downloadResultText(bool cancelled, int32_t result) {
    // A cancel is reported before any result code.
    if (cancelled)
        return QStringLiteral("Загрузка данных прервана пользователем");
    if (result != 0)
        return QStringLiteral("Ошибка %1 при загрузке данных").arg(result);
    return QStringLiteral("Загрузка данных завершена");
}

QString uploadResultText(bool cancelled, int32_t result) {
    // The goods area was erased first: what is left there may be only part
    // of the table.
    if (cancelled)
        return QStringLiteral("Выгрузка данных прервана пользователем. "
                              "Товары в ККМ могут быть записаны не полностью: выгрузите таблицу ещё раз");
    if (result != 0)
        return QStringLiteral("Ошибка %1 при выгрузке данных").arg(result);
    return QStringLiteral("Выгрузка данных завершена");
}

GoodsRow rowFromGoods(const _TalvekGoods &goods) {
    GoodsRow row;
    // The unsigned code is reinterpreted as signed, so codes above the qint32 range become
    // negative, and rowMask marks them.
    row.intcode = static_cast<qint32>(goods.intcode);
    // The decoded text is cut to the column width, as setRow would cut it.
    row.name = fromAnsi(goods.name, sizeof goods.name).left(GoodsTable::NameSize);
    row.barcode = fromAnsi(goods.barcode, sizeof goods.barcode).left(GoodsTable::BarcodeSize);
    row.dept = goods.dept;
    row.price = toTenThousandths(goods.price);
    return row;
}

_TalvekGoods goodsFromRow(const GoodsRow &row, uint16_t number) {
    _TalvekGoods goods;
    // Because every byte starts at zero, an absent INTCODE, DEPT or PRICE and the unused tail of
    // each text stay 0.
    std::memset(&goods, 0, sizeof goods);
    goods.number = number;
    if (row.intcode)
        goods.intcode = static_cast<uint32_t>(*row.intcode);
    copyText(goods.name, sizeof goods.name, row.name, GoodsTable::NameSize);
    copyText(goods.barcode, sizeof goods.barcode, row.barcode, GoodsTable::BarcodeSize);
    if (row.dept)
        goods.dept = static_cast<uint8_t>(*row.dept);
    if (row.price)
        goods.price = static_cast<double>(*row.price) / 10000.0;
    return goods;
}

void emptyQueue(QV_BUF queue) { qv_buf_discard(queue, qv_buf_getused(queue)); }

std::vector<GoodsRow> drainRows(QV_BUF queue) {
    std::vector<GoodsRow> rows;
    rows.reserve(qv_buf_getused(queue) / TALVEK_GOODS_SIZE);
    uint8_t packed[TALVEK_GOODS_SIZE];
    // Reading stops at the first request that does not return a full record.
    while (qv_buf_get(queue, packed, TALVEK_GOODS_SIZE, 1) == TALVEK_GOODS_SIZE) {
        _TalvekGoods goods;
        qv_talvek_unpack_goods(&goods, packed);
        // Records numbered 0 or 0xFFFF are skipped and never become rows.
        if (goods.number != 0 && goods.number != 0xFFFF)
            rows.push_back(rowFromGoods(goods));
    }
    return rows;
}

uint32_t fillQueue(QV_BUF queue, const std::vector<GoodsRow> &rows) {
    emptyQueue(queue);
    uint8_t packed[TALVEK_GOODS_SIZE];
    // The filler is all 0xFF bytes. The same buffer is then overwritten for each row.
    std::memset(packed, 0xFF, sizeof packed);
    qv_buf_add(queue, packed, sizeof packed);
    // Numbering starts at 1 because the filler comes first. When uploadRefusal has passed, there
    // are at most 1999 rows, so the numbers fit in 16 bits.
    uint32_t recordCounter = 1;
    for (const GoodsRow &row : rows) {
        const _TalvekGoods goods = goodsFromRow(row, static_cast<uint16_t>(recordCounter));
        qv_talvek_pack_goods(packed, &goods);
        qv_buf_add(queue, packed, sizeof packed);
        ++recordCounter;
    }
    // For example, 3 rows give 4 records, which is 4 × TALVEK_GOODS_SIZE bytes.
    return qv_buf_getused(queue);
}

QString uploadRefusal(GoodsTable &table, int rowsToUpload) {
    // The row check runs first, so the VALID masks are refreshed even when capacity would also
    // refuse. The capacity message appears only for a table without errors, for example "В таблице
    // 2000 записей, ККМ вмещает не более 1999".
    if (!table.checkRows())
        return QStringLiteral("Есть ошибки!");
    // Rows past the register's capacity would be dropped without a word.
    if (rowsToUpload > MaxUploadRows)
        return QStringLiteral("В таблице %1 записей, ККМ вмещает не более %2")
            .arg(rowsToUpload)
            .arg(MaxUploadRows);
    return QString();
}

}  // namespace GoodsRecords
