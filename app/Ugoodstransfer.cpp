#include "Ugoodstransfer.h"

#include <QFileInfo>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Fmain.h"
#include "Fprogress.h"
#include "Ucodepage.h"
#include "Ucsvfile.h"
#include "Udialogs.h"
#include "Uparams.h"
#include "qvtalvek.h"

namespace GoodsTransfer {
namespace {

// Suspends the grid's repainting for a bulk change; restored on every path.
class RepaintSuspended {
public:
    explicit RepaintSuspended(QWidget *grid) : m_grid(grid) {
        if (m_grid) {
            m_wasEnabled = m_grid->updatesEnabled();
            m_grid->setUpdatesEnabled(false);
        }
    }
    ~RepaintSuspended() {
        if (m_grid)
            m_grid->setUpdatesEnabled(m_wasEnabled);
    }
    RepaintSuspended(const RepaintSuspended &) = delete;
    RepaintSuspended &operator=(const RepaintSuspended &) = delete;

private:
    QWidget *m_grid;
    bool m_wasEnabled = true;
};

void emptyQueue(QV_BUF queue) { qv_buf_discard(queue, qv_buf_getused(queue)); }

// Text cut to `chars` characters, in the register's code page, into a
// zero-filled member of `size` bytes (the last byte stays the terminator).
void copyText(char *member, size_t size, const QString &text, int chars) {
    const QByteArray bytes = toAnsi(text.left(chars));
    std::memcpy(member, bytes.constData(), std::min(static_cast<size_t>(bytes.size()), size - 1));
}

qint64 toTenThousandths(double price) {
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
    if (cancelled)
        return QStringLiteral("Загрузка данных прервана пользователем");
    if (result != 0)
        return QStringLiteral("Ошибка %1 при загрузке данных").arg(result);
    return QStringLiteral("Загрузка данных завершена");
}

QString uploadResultText(bool cancelled, int32_t result) {
    if (cancelled)
        return QStringLiteral("Выгрузка данных прервана пользователем");
    if (result != 0)
        return QStringLiteral("Ошибка %1 при выгрузке данных").arg(result);
    return QStringLiteral("Выгрузка данных завершена");
}

GoodsRow rowFromGoods(const _TalvekGoods &goods) {
    GoodsRow row;
    row.intcode = static_cast<qint32>(goods.intcode);
    row.name = fromAnsi(goods.name, sizeof goods.name).left(GoodsTableModel::NameSize);
    row.barcode = fromAnsi(goods.barcode, sizeof goods.barcode).left(GoodsTableModel::BarcodeSize);
    row.dept = goods.dept;
    row.price = toTenThousandths(goods.price);
    return row;
}

_TalvekGoods goodsFromRow(const GoodsRow &row, uint16_t number) {
    _TalvekGoods goods;
    std::memset(&goods, 0, sizeof goods);
    goods.number = number;
    if (row.intcode)
        goods.intcode = static_cast<uint32_t>(*row.intcode);
    copyText(goods.name, sizeof goods.name, row.name, GoodsTableModel::NameSize);
    copyText(goods.barcode, sizeof goods.barcode, row.barcode, GoodsTableModel::BarcodeSize);
    if (row.dept)
        goods.dept = static_cast<uint8_t>(*row.dept);
    if (row.price)
        goods.price = static_cast<double>(*row.price) / 10000.0;
    return goods;
}

std::vector<GoodsRow> viewRows(const TFmMain &main) {
    const QSortFilterProxyModel *view = main.uiView;
    std::vector<GoodsRow> rows;
    rows.reserve(static_cast<size_t>(view->rowCount()));
    for (int r = 0; r < view->rowCount(); ++r) {
        GoodsRow row = main.dsMemTable->row(view->mapToSource(view->index(r, 0)).row());
        if (main.colIntcode < 0)
            row.intcode.reset();
        if (main.colName < 0)
            row.name.clear();
        if (main.colBarcode < 0)
            row.barcode.clear();
        if (main.colDept < 0)
            row.dept.reset();
        if (main.colPrice < 0)
            row.price.reset();
        rows.push_back(row);
    }
    return rows;
}

void replaceRows(TFmMain &main, const std::vector<GoodsRow> &rows) {
    RepaintSuspended suspended(main.uiGrid);
    main.dsMemTable->clear();
    main.dsMemTable->appendRows(rows);
}

void drainQueue(TFmMain &main) {
    QV_BUF queue = main.queue();
    std::vector<GoodsRow> rows;
    rows.reserve(qv_buf_getused(queue) / TALVEK_GOODS_SIZE);
    uint8_t packed[TALVEK_GOODS_SIZE];
    while (qv_buf_get(queue, packed, TALVEK_GOODS_SIZE, 1) == TALVEK_GOODS_SIZE) {
        _TalvekGoods goods;
        qv_talvek_unpack_goods(&goods, packed);
        if (goods.number != 0 && goods.number != 0xFFFF)
            rows.push_back(rowFromGoods(goods));
    }
    replaceRows(main, rows);
}

uint32_t prepareQueue(TFmMain &main) {
    QV_BUF queue = main.queue();
    emptyQueue(queue);
    uint8_t packed[TALVEK_GOODS_SIZE];
    std::memset(packed, 0xFF, sizeof packed);
    qv_buf_add(queue, packed, sizeof packed);
    uint32_t recordCounter = 1;
    for (const GoodsRow &row : viewRows(main)) {
        const _TalvekGoods goods = goodsFromRow(row, static_cast<uint16_t>(recordCounter));
        qv_talvek_pack_goods(packed, &goods);
        qv_buf_add(queue, packed, sizeof packed);
        ++recordCounter;
    }
    return qv_buf_getused(queue);
}

void download(TFmMain &main, TFmProgress &dlg) {
    QV_BUF queue = main.queue();
    emptyQueue(queue);
    dlg.startDownload(Uparams::address(), Uparams::port16(), SliceSize, queue);
    dlg.exec();
    // After a failure or a cancel the records read so far replace the
    // table; with none the table stays as it was.
    if (qv_buf_getused(queue) > 0)
        drainQueue(main);
    main.setInfoText(downloadResultText(dlg.cancelled(), dlg.resultCode()));
}

bool upload(TFmMain &main, TFmProgress &dlg) {
    if (!main.dsMemTable->checkRows()) {
        dialogs().message(&main, QStringLiteral("Есть ошибки!"));
        return false;
    }
    // Rows past the register's capacity would be dropped without a word.
    const int rows = main.uiView->rowCount();
    if (rows > MaxUploadRows) {
        dialogs().message(&main, QStringLiteral("В таблице %1 записей, ККМ вмещает не более %2")
                                     .arg(rows)
                                     .arg(MaxUploadRows));
        return false;
    }
    prepareQueue(main);
    dlg.startUpload(Uparams::address(), Uparams::port16(), SliceSize, main.queue());
    dlg.exec();
    main.setInfoText(uploadResultText(dlg.cancelled(), dlg.resultCode()));
    return true;
}

void loadFile(TFmMain &main, const QString &fileName) {
    if (!QFileInfo::exists(fileName))
        return;
    // Parsed in full first: a refused file leaves the table as it was.
    const std::vector<GoodsRow> rows = CsvGoodsFile::read(fileName);
    replaceRows(main, rows);
    main.setCurrentFileName(fileName);
}

void saveFile(TFmMain &main, const QString &fileName) {
    CsvGoodsFile::write(fileName, viewRows(main));
    main.setCurrentFileName(fileName);
}

}  // namespace GoodsTransfer
