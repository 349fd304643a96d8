// The register's goods records on their way into the goods table and back:
// a download drains the transfer queue into rows, an upload fills it again
// (filler first) from the rows that pass the row check. The input is up to
// 24 packed records as the register sent them. Properties:
// - the non-empty records, and only they, become rows, in order, with texts
//   cut to the columns' sizes; the queue is left empty;
// - an upload queues the filler (64 bytes 0xFF) and one record per row,
//   numbered from 1, each with a check byte that makes its XOR 0;
// - rows that pass the row check come back from their upload as they were,
//   but for the price, which the register keeps in whole cents (and for
//   barcodes holding other characters than digits, which pack by the same
//   arithmetic into another layout); a second round changes nothing.
#include <cstring>

#include "FuzzCheck.h"
#include "Input.h"
#include "Ugoodsrecords.h"
#include "Ugoodsrows.h"

namespace {

bool decimal(const QString &text) {
    for (const QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return true;
}

struct Queue {
    QV_BUF handle = qv_buf_open(1, GoodsRecords::QueueSize);
    ~Queue() { qv_buf_close(handle); }
};

// The records an upload queued, the filler first.
std::vector<uint8_t> queued(QV_BUF queue) {
    std::vector<uint8_t> bytes(qv_buf_getused(queue));
    qv_buf_get(queue, bytes.data(), uint32_t(bytes.size()), 0);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Input in(data, size);
    const size_t count = size_t(in.range(0, 24));
    std::vector<uint8_t> records = in.bytes(64 * count);
    records.resize(64 * count, 0);

    Queue queue;
    FUZZ_CHECK(queue.handle != nullptr);
    FUZZ_CHECK(qv_buf_add(queue.handle, records.data(), uint32_t(records.size())) == records.size());
    const std::vector<GoodsRow> rows = GoodsRecords::drainRows(queue.handle);
    FUZZ_CHECK(qv_buf_getused(queue.handle) == 0);
    size_t nonEmpty = 0;
    for (size_t i = 0; i < count; ++i) {
        const unsigned number = records[64 * i] | records[64 * i + 1] << 8;
        nonEmpty += number != 0 && number != 0xFFFF;
    }
    FUZZ_CHECK(rows.size() == nonEmpty);
    std::vector<GoodsRow> valid;
    for (const GoodsRow &row : rows) {
        FUZZ_CHECK(row.name.size() <= GoodsTable::NameSize && row.barcode.size() <= GoodsTable::BarcodeSize);
        if (GoodsTable::rowMask(row) == 0) valid.push_back(row);
    }

    const uint32_t bytes = GoodsRecords::fillQueue(queue.handle, valid);
    FUZZ_CHECK(bytes == 64 * (valid.size() + 1));
    const std::vector<uint8_t> upload = queued(queue.handle);
    FUZZ_CHECK(std::all_of(upload.begin(), upload.begin() + 64, [](uint8_t b) { return b == 0xFF; }));
    for (size_t i = 1; i <= valid.size(); ++i) {
        const uint8_t *record = &upload[64 * i];
        FUZZ_CHECK((record[0] | record[1] << 8) == int(i));
        uint8_t x = 0;
        for (int b = 0; b < 64; ++b) x ^= record[b];
        FUZZ_CHECK(x == 0);
    }

    const std::vector<GoodsRow> back = GoodsRecords::drainRows(queue.handle);
    FUZZ_CHECK(back.size() == valid.size());
    for (size_t i = 0; i < back.size(); ++i) {
        const GoodsRow &a = valid[i], &b = back[i];
        FUZZ_CHECK(a.intcode == b.intcode && a.name == b.name && a.dept == b.dept);
        if (decimal(a.barcode)) FUZZ_CHECK(a.barcode == b.barcode);
        FUZZ_CHECK(b.price && *b.price % 100 == 0 && *b.price - *a.price <= 50 && *a.price - *b.price <= 50);
    }

    GoodsRecords::fillQueue(queue.handle, back);
    const std::vector<GoodsRow> again = GoodsRecords::drainRows(queue.handle);
    FUZZ_CHECK(again.size() == back.size());
    for (size_t i = 0; i < again.size(); ++i) {
        const GoodsRow &a = back[i], &b = again[i];
        FUZZ_CHECK(a.intcode == b.intcode && a.name == b.name && a.dept == b.dept && a.price == b.price);
        if (decimal(a.barcode)) FUZZ_CHECK(a.barcode == b.barcode);
    }
    return 0;
}
