// Pieces the settings editor windows share.
#pragma once

#include <QString>

class QDialog;
class QLabel;
class QPushButton;
class QSplitter;
class QWidget;

// A label that moves the focus to its edit (and names it for assistive tools).
QLabel *buddyLabel(const QString &text, QWidget *buddy, QWidget *parent);

// Splitter1: the record list docked left, `listWidth` pixels wide, beside the edit panel.
QSplitter *listBesideEditor(QWidget *owner, QWidget *list, QWidget *editPanel, int clientWidth,
                            int listWidth = 192);

// The bottom panel with "Загрузить" (uiLoad) and "Выгрузить" (uiSave) at the left.
QWidget *loadSaveBar(QWidget *owner, QPushButton *&load, QPushButton *&save);

// The same panel with "Закрыть" (cxButton1) at the right, which closes `owner`
// with an OK result.
QWidget *loadSaveCloseBar(QDialog *owner, QPushButton *&load, QPushButton *&save, QPushButton *&close);
