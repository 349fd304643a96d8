#include "Ueditorparts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>

QLabel *buddyLabel(const QString &text, QWidget *buddy, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

QSplitter *listBesideEditor(QWidget *owner, QWidget *list, QWidget *editPanel, int clientWidth) {
    auto *splitter = new QSplitter(Qt::Horizontal, owner);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->addWidget(list);
    splitter->addWidget(editPanel);
    splitter->setChildrenCollapsible(false);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({192, clientWidth - 192});
    return splitter;
}

QWidget *loadSaveBar(QWidget *owner, QPushButton *&load, QPushButton *&save) {
    auto *bottomPanel = new QWidget(owner);
    load = new QPushButton(QStringLiteral("Загрузить"), bottomPanel);
    load->setObjectName(QStringLiteral("uiLoad"));
    save = new QPushButton(QStringLiteral("Выгрузить"), bottomPanel);
    save->setObjectName(QStringLiteral("uiSave"));
    auto *buttons = new QHBoxLayout(bottomPanel);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch(1);
    buttons->addWidget(load);
    buttons->addWidget(save);
    return bottomPanel;
}
