// The window's goods table (dsMemTable): the core table with the grid's
// colours, a cell the last row check found wrong shown red.
#pragma once

#include "Ugoodsrows.h"

class GoodsTableModel : public GoodsTable {
    Q_OBJECT
public:
    using GoodsTable::GoodsTable;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
