// Pieces the settings editor windows share.
#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QSplitter;
class QWidget;

// A label that moves the focus to its edit (and names it for assistive tools).
QLabel *buddyLabel(const QString &text, QWidget *buddy, QWidget *parent);

// Splitter1: the record list docked left, 192 pixels wide, beside the edit panel.
QSplitter *listBesideEditor(QWidget *owner, QWidget *list, QWidget *editPanel, int clientWidth);

// The bottom panel with "Загрузить" (uiLoad) and "Выгрузить" (uiSave) at the right.
QWidget *loadSaveBar(QWidget *owner, QPushButton *&load, QPushButton *&save);
