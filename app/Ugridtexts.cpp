/*
 * Keeps one string per GridText id in a table built on first use from the English Defaults list.
 * gridText reads a slot and setGridText overwrites one. resetGridTexts writes the English back,
 * and applyRussianGridTexts writes the Russian list over it. The table is a function-local static,
 * so there is one copy for the program, built by whichever call comes first. Ids outside
 * 0..Count-1 read as an empty string, and writes to them are ignored.
 */
#include "Ugridtexts.h"

#include <array>

namespace {

// Count_ is the enum's last member, so this is the number of real ids.
constexpr int Count = static_cast<int>(GridText::Count_);

struct Entry {
    GridText id;
    const char *english;
};

// Each entry carries its id, so the order of this list does not decide which slot it fills.
const Entry Defaults[] = {
    {GridText::NoDataToDisplay, "<No data to display>"},
    {GridText::FilterBoxCustomize, "Customize..."},
    {GridText::Equals, "equals"},
    {GridText::NotEquals, "does not equal"},
    {GridText::Less, "is less than"},
    {GridText::LessOrEqual, "is less than or equal to"},
    {GridText::Greater, "is greater than"},
    {GridText::GreaterOrEqual, "is greater than or equal to"},
    {GridText::Like, "like"},
    {GridText::NotLike, "not like"},
    {GridText::BeginsWith, "begins with"},
    {GridText::NotBeginsWith, "does not begin with"},
    {GridText::EndsWith, "ends with"},
    {GridText::NotEndsWith, "does not end with"},
    {GridText::Contains, "contains"},
    {GridText::NotContains, "does not contain"},
    {GridText::IsBlank, "is blank"},
    {GridText::IsNotBlank, "is not blank"},
    {GridText::And, "and"},
    {GridText::Or, "or"},
    {GridText::All, "(All)"},
    {GridText::Custom, "(Custom...)"},
    {GridText::Blanks, "(Blanks)"},
    {GridText::NonBlanks, "(NonBlanks)"},
    {GridText::Filter, "Filter"},
    {GridText::CustomFilter, "Custom Filter"},
    {GridText::InvalidValue, "Invalid value"},
    {GridText::Use, "Use"},
    {GridText::SingleCharacter, "to represent any single character"},
    {GridText::AnySeries, "to represent any series of characters"},
    {GridText::DialogAnd, "AND"},
    {GridText::DialogOr, "OR"},
    {GridText::ShowRowsWhere, "Show rows where:"},
    {GridText::Ok, "OK"},
    {GridText::Cancel, "Cancel"},
    {GridText::SortAscending, "Sort Ascending"},
    {GridText::SortDescending, "Sort Descending"},
    {GridText::SortNone, "None"},
    {GridText::Alignment, "Alignment"},
    {GridText::AlignLeft, "Align Left"},
    {GridText::AlignRight, "Align Right"},
    {GridText::AlignCenter, "Align Center"},
    {GridText::BestFit, "Best Fit"},
    {GridText::BestFitAll, "Best Fit (all columns)"},
    {GridText::ClearFilter, "Clear Filter"},
};
// The assertion compares only the number of entries with Count; each id having its own entry rests
// on the list itself.
static_assert(sizeof(Defaults) / sizeof(Defaults[0]) == Count, "every grid string has an English text");

std::array<QString, Count> &texts() {
    // Built once on the first call. Each slot's index is its id's value, and a slot with no entry
    // would stay an empty string.
    static std::array<QString, Count> t = [] {
        std::array<QString, Count> init;
        for (const Entry &e : Defaults)
            init[static_cast<size_t>(e.id)] = QString::fromLatin1(e.english);
        return init;
    }();
    return t;
}

// Guards the casts in gridText and setGridText; Count_ itself and any forced out-of-range value
// fall outside.
bool inRange(GridText id) { return static_cast<int>(id) >= 0 && static_cast<int>(id) < Count; }

}  // namespace

// Returns a copy, so a later setGridText does not change strings callers already hold.
QString gridText(GridText id) { return inRange(id) ? texts()[static_cast<size_t>(id)] : QString(); }

void setGridText(GridText id, const QString &text) {
    if (inRange(id))
        texts()[static_cast<size_t>(id)] = text;
}

QString defaultGridText(GridText id) {
    // Searches the English list, not the live table, so the answer is the same whatever texts were
    // set.
    for (const Entry &e : Defaults)
        if (e.id == id)
            return QString::fromLatin1(e.english);
    return QString();
}

void resetGridTexts() {
    // Goes through setGridText, undoing both the Russian wording and any single texts set since.
    for (const Entry &e : Defaults)
        setGridText(e.id, QString::fromLatin1(e.english));
}

void applyRussianGridTexts() {
    // Covers every id except ClearFilter, which keeps whatever text it had, English by default.
    // These literals are read as UTF-8, unlike the Latin-1 English ones.
    static const struct {
        GridText id;
        const char *text;
    } Russian[] = {
        {GridText::NoDataToDisplay, "Нет данных для показа"},
        {GridText::FilterBoxCustomize, "Настройка..."},
        {GridText::Equals, "равно"},
        {GridText::NotEquals, "не равно"},
        {GridText::Less, "меньше"},
        {GridText::LessOrEqual, "меньше или равно"},
        {GridText::Greater, "больше"},
        {GridText::GreaterOrEqual, "больше или равно"},
        {GridText::Like, "как"},
        {GridText::NotLike, "не как"},
        {GridText::BeginsWith, "начинается с"},
        {GridText::NotBeginsWith, "не начинается с"},
        {GridText::EndsWith, "заканчивается на"},
        {GridText::NotEndsWith, "не заканчивается на"},
        {GridText::Contains, "содержит"},
        {GridText::NotContains, "не содержит"},
        {GridText::IsBlank, "пусто"},
        {GridText::IsNotBlank, "не пусто"},
        {GridText::And, "и"},
        {GridText::Or, "или"},
        {GridText::All, "(Все)"},
        {GridText::Custom, "(Настроить...)"},
        {GridText::Blanks, "(Пустые)"},
        {GridText::NonBlanks, "(Не пустые)"},
        {GridText::Filter, "Фильтр"},
        {GridText::CustomFilter, "Пользовательский фильтр"},
        {GridText::InvalidValue, "Неверное значение"},
        {GridText::Use, "использовать"},
        {GridText::SingleCharacter, "для представления любого одиночного символа"},
        {GridText::AnySeries, "для представления любой последовательности символов"},
        {GridText::DialogAnd, "И"},
        {GridText::DialogOr, "ИЛИ"},
        {GridText::ShowRowsWhere, "Показать записи:"},
        {GridText::Ok, "ОК"},
        {GridText::Cancel, "Отмена"},
        {GridText::SortAscending, "Сортировать по возрастанию"},
        {GridText::SortDescending, "Сортировать по убыванию"},
        {GridText::SortNone, "Не определять"},
        {GridText::Alignment, "Выравнивать"},
        {GridText::AlignLeft, "слева"},
        {GridText::AlignRight, "справа"},
        {GridText::AlignCenter, "по центру"},
        {GridText::BestFit, "Ширина авто."},
        {GridText::BestFitAll, "Ширина авто. (для всех колонок)"},
    };
    for (const auto &r : Russian)
        setGridText(r.id, QString::fromUtf8(r.text));
}
