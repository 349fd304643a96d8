/*
 * Shows the goods view's filter text under the grid and hides itself while the view has no
 * filters. It follows the view's filterChanged signal and re-reads every gridText wording on each
 * refresh. The clear button empties all filters. The customize button opens the custom filter of
 * the current column, or of column 0 when no cell is current.
 */
#include "Ufilterbar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "Ugoodsgrid.h"
#include "Ugoodsview.h"
#include "Ugridtexts.h"

GoodsFilterBar::GoodsFilterBar(GoodsGrid *grid, QWidget *parent) : QWidget(parent), m_grid(grid) {
    setObjectName(QStringLiteral("uiFilterBar"));
    uiClearBtn = new QToolButton(this);
    uiClearBtn->setObjectName(QStringLiteral("uiClearBtn"));
    uiClearBtn->setText(QStringLiteral("X"));
    uiClearBtn->setAutoRaise(true);
    uiFilterText = new QLabel(this);
    uiFilterText->setObjectName(QStringLiteral("uiFilterText"));
    uiFilterText->setTextFormat(Qt::PlainText);
    uiCustomizeBtn = new QPushButton(this);
    uiCustomizeBtn->setObjectName(QStringLiteral("uiCustomizeBtn"));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(uiClearBtn);
    layout->addWidget(uiFilterText, 1);
    layout->addWidget(uiCustomizeBtn);

    connect(uiClearBtn, &QToolButton::clicked, this, [this] {
        if (m_grid->goodsView())
            m_grid->goodsView()->clearFilters();
    });
    connect(uiCustomizeBtn, &QPushButton::clicked, this, [this] {
        const int column = m_grid->currentIndex().isValid() ? m_grid->currentIndex().column() : 0;
        m_grid->showCustomFilter(column);
    });
    // Without a view nothing is connected, and the refresh below leaves the bar hidden.
    if (grid->goodsView())
        connect(grid->goodsView(), &GoodsView::filterChanged, this, &GoodsFilterBar::refresh);
    refresh();
}

void GoodsFilterBar::refresh() {
    GoodsView *view = m_grid->goodsView();
    const bool filtered = view && view->hasFilters();
    uiClearBtn->setToolTip(gridText(GridText::ClearFilter));
    uiCustomizeBtn->setText(gridText(GridText::FilterBoxCustomize));
    uiFilterText->setText(filtered ? view->filterText() : QString());
    setVisible(filtered);
}
