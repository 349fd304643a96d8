// The goods table: one row per goods item, the entry checks made when a
// value is typed, the row check that fills VALID, and adding and deleting
// rows. Views only show and edit it; the window adds its colours
// (GoodsTableModel), the command line uses it as it is.
#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

struct GoodsRow {
    std::optional<qint32> intcode;
    QString name;                 // empty = null
    QString barcode;              // empty = null
    std::optional<qint32> dept;
    std::optional<qint64> price;  // ten-thousandths of the currency unit
    qint32 valid = 0;             // check mask of the last row check
};

class GoodsTable : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Field { INTCODE, NAME, BARCODE, DEPT, PRICE, VALID, FieldCount };
    // Qt::DisplayRole gives the shown text (PRICE as ",0.00"), Qt::EditRole the
    // text an editor starts with; RawRole gives the stored value: an invalid
    // QVariant for an empty field, else int (INTCODE, DEPT, VALID), QString
    // (NAME, BARCODE) or qint64 ten-thousandths (PRICE).
    enum Role { RawRole = Qt::UserRole, FieldNameRole };  // FieldNameRole: header, "INTCODE" ...
    enum MaskBit { MaskIntcode = 1, MaskName = 2, MaskBarcode = 4, MaskDept = 8, MaskPrice = 16 };
    static constexpr int NameSize = 31;
    static constexpr int BarcodeSize = 13;
    static constexpr qint64 MaxPrice = 9999999900;  // 999999.99 in ten-thousandths

    explicit GoodsTable(QObject *parent = nullptr);

    static QString fieldName(int field);  // "INTCODE", ... "VALID"
    // Column of `view` bound to the field of that name (letter case ignored), -1 if none.
    static int columnOf(const QAbstractItemModel *view, const QString &fieldName);
    // Drops leading and trailing characters with codes below 33.
    static QString trimmed(const QString &text);

    // QAbstractTableModel
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    const GoodsRow &row(int r) const;
    void setRow(int r, const GoodsRow &row);  // texts cut to the field sizes
    int appendRow(const GoodsRow &row = GoodsRow());  // a new row always starts with VALID 0
    void appendRows(const std::vector<GoodsRow> &rows);  // one insertion, for bulk loads
    void removeRowsAt(QList<int> rows);
    void clear();

    // Entry check of a typed value; throws AppError with the field's message
    // and keeps the previous value when it refuses.
    void setFieldText(int r, int field, const QString &text);

    // Walks every row, writes VALID; true when every mask is 0.
    bool checkRows();
    static int rowMask(const GoodsRow &row);
    static bool barcodeValid(const QString &trimmed);
    // Whether the last row check found this cell wrong.
    bool cellMarked(int r, int field) const;

private:
    std::vector<GoodsRow> m_rows;
};
