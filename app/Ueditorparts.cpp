/*
 * Builds the widgets the editor windows share: buddy labels, a horizontal splitter with the list
 * on the left and the edit panel on the right, and a bottom bar of load, save and optional close
 * buttons. The buttons are handed back through reference parameters so the caller can keep them in
 * its own fields and connect them.
 */
#include "Ueditorparts.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>

namespace {

// Buttons of an editor are never default buttons: Enter in an edit must not
// upload, reload or close.
QPushButton *barButton(const QString &caption, const char *name, QWidget *panel) {
    auto *button = new QPushButton(caption, panel);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

}  // namespace

QLabel *buddyLabel(const QString &text, QWidget *buddy, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

QSplitter *listBesideEditor(QWidget *owner, QWidget *list, QWidget *editPanel, int clientWidth,
                            int listWidth) {
    auto *splitter = new QSplitter(Qt::Horizontal, owner);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->addWidget(list);
    splitter->addWidget(editPanel);
    splitter->setChildrenCollapsible(false);
    // Only the edit panel grows when the window is resized, and neither side can be collapsed
    // away.
    splitter->setStretchFactor(1, 1);
    // A clientWidth of 600 with the default width gives the list 192 pixels and the panel 408.
    splitter->setSizes({listWidth, clientWidth - listWidth});
    return splitter;
}

QWidget *loadSaveBar(QWidget *owner, QPushButton *&load, QPushButton *&save) {
    auto *bottomPanel = new QWidget(owner);
    load = barButton(QStringLiteral("Загрузить"), "uiLoad", bottomPanel);
    save = barButton(QStringLiteral("Выгрузить"), "uiSave", bottomPanel);
    auto *buttons = new QHBoxLayout(bottomPanel);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(load);
    buttons->addWidget(save);
    buttons->addStretch(1);
    return bottomPanel;
}

QWidget *loadSaveCloseBar(QDialog *owner, QPushButton *&load, QPushButton *&save, QPushButton *&close) {
    QWidget *bottomPanel = loadSaveBar(owner, load, save);
    close = barButton(QStringLiteral("Закрыть"), "cxButton1", bottomPanel);
    bottomPanel->layout()->addWidget(close);  // stays at the bottom right when resized
    // The window closes through accept, so its exec() returns Accepted.
    QObject::connect(close, &QPushButton::clicked, owner, &QDialog::accept);
    return bottomPanel;
}
