/*
 * Shows cells that cellMarked reports with a red background, leaving every other role to
 * GoodsTable.
 */
#include "Ugoodstable.h"

#include <QBrush>

QVariant GoodsTableModel::data(const QModelIndex &index, int role) const {
    if (role == Qt::BackgroundRole)
        return index.isValid() && cellMarked(index.row(), index.column()) ? QVariant(QBrush(Qt::red))
                                                                         : QVariant();
    return GoodsTable::data(index, role);
}
