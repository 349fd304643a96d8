// The goods grid's built-in strings. They start in English; the main window
// replaces them with Russian ones once at start-up through setGridText, and
// every grid, menu and filter dialog reads them through gridText when it
// shows them.
#pragma once

#include <QString>

enum class GridText {
    NoDataToDisplay,
    FilterBoxCustomize,   // the filter bar's button
    // filter operators and values
    Equals, NotEquals, Less, LessOrEqual, Greater, GreaterOrEqual,
    Like, NotLike, BeginsWith, NotBeginsWith, EndsWith, NotEndsWith,
    Contains, NotContains, IsBlank, IsNotBlank, And, Or,
    All, Custom, Blanks, NonBlanks,
    // custom filter dialog
    Filter, CustomFilter, InvalidValue, Use, SingleCharacter, AnySeries,
    DialogAnd, DialogOr, ShowRowsWhere, Ok, Cancel,
    // column header menu
    SortAscending, SortDescending, SortNone, Alignment, AlignLeft, AlignRight, AlignCenter,
    BestFit, BestFitAll,
    // not replaced at start-up
    ClearFilter,
    Count_
};

QString gridText(GridText id);
void setGridText(GridText id, const QString &text);
// The built-in English text of a string.
QString defaultGridText(GridText id);
// Back to English (for tests).
void resetGridTexts();

// The Russian wording of the grid, applied once from the main window's creation.
void applyRussianGridTexts();
