/*
 * Parses and plays key macros. macroLines splits the memo text, and playMacro parses each line
 * with parseMacroLine and sends its key codes through the caller's hooks. It waits between keys
 * and for pauses whose text parsePauseMs checks. The outcome records why playing stopped, and
 * badPauseMessage words a bad pause for the user. The player keeps no state of its own; sendKey
 * and wait must be set, and the other two hooks may be empty.
 */
#include "Umacro.h"

const QString MacroPauseName = QStringLiteral("ПАУЗА");

const QVector<MacroKeyName> &macroKeyNames() {
    static const QVector<MacroKeyName> names = {
        {QStringLiteral("ВВОД"), 0x108},    {QStringLiteral("ОПЛАТА"), 0x10C},
        {QStringLiteral("ВВЕРХ"), 0x109},   {QStringLiteral("ВНИЗ"), 0x10A},
        {QStringLiteral("ТОВАР"), 0x102},   {QStringLiteral("РЕЖИМ"), 0x104},
        {QStringLiteral("СТОРНО"), 0x105},  {QStringLiteral("ПРОЦЕНТ"), 0x103},
        {QStringLiteral("КОЛИЧ"), 0x107},   {QStringLiteral("<--"), 0x10B},
        {QStringLiteral("СБРОС"), 0x106},   {QStringLiteral("ESC"), 0x101},
    };
    return names;
}

MacroLine parseMacroLine(const QString &line) {
    MacroLine result;
    const qsizetype open = line.indexOf(QLatin1Char('['));
    const qsizetype close = line.indexOf(QLatin1Char(']'));
    if (open >= 0 && close >= 0) {
        // With "]" before "[" the name is empty, matches no key and is not a pause, so the line
        // does nothing.
        const QString name = close > open ? line.mid(open + 1, close - open - 1) : QString();
        for (const MacroKeyName &key : macroKeyNames()) {
            if (key.name == name) {
                result.kind = MacroLine::Keys;
                result.keys.append(key.code);
                return result;
            }
        }
        if (name == MacroPauseName) {
            result.kind = MacroLine::Pause;
            result.pauseText = line.mid(close + 1);
        }
        return result;
    }
    // Each digit or point is sent as its character code, so "12.5" gives four keys; every other
    // character, a trailing carriage return included, is dropped.
    for (const QChar c : line)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.'))
            result.keys.append(c.unicode());
    if (!result.keys.isEmpty())
        result.kind = MacroLine::Keys;
    return result;
}

std::optional<int> parsePauseMs(const QString &text) {
    const QString trimmed = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < trimmed.size() && (trimmed[i] == QLatin1Char('+') || trimmed[i] == QLatin1Char('-')))
        negative = trimmed[i++] == QLatin1Char('-');
    if (i == trimmed.size())
        return std::nullopt;
    int64_t value = 0;
    for (; i < trimmed.size(); ++i) {
        const QChar c = trimmed[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
        // Checked after every digit so the value cannot overflow; "60001" fails on its last digit.
        if (value > MaxMacroPauseMs)
            return std::nullopt;
    }
    // Only "-0" gets through with a minus sign, and it reads as 0.
    if (negative && value != 0)
        return std::nullopt;
    return static_cast<int>(value);
}

QStringList macroLines(const QString &text) {
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    // Only one empty last line goes, so "a\n\n" still gives an empty second line, which plays as
    // nothing.
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

MacroOutcome playMacro(const QStringList &lines, const MacroHooks &hooks) {
    MacroOutcome outcome;
    const auto aborted = [&] { return hooks.abortRequested && hooks.abortRequested(); };
    for (int i = 0; i < lines.size(); ++i) {
        // Abort is checked before every line and every key, not during a wait, so a long pause
        // runs out before it is noticed.
        if (aborted()) {
            outcome.kind = MacroOutcome::Aborted;
            return outcome;
        }
        if (hooks.lineStarted)
            hooks.lineStarted(i);
        const MacroLine line = parseMacroLine(lines[i]);
        if (line.kind == MacroLine::Pause) {
            const std::optional<int> ms = parsePauseMs(line.pauseText);
            if (!ms) {
                outcome.kind = MacroOutcome::BadPause;
                outcome.line = i;
                outcome.pauseText = line.pauseText;
                return outcome;
            }
            hooks.wait(*ms);
            continue;
        }
        for (const int code : line.keys) {
            if (aborted()) {
                outcome.kind = MacroOutcome::Aborted;
                return outcome;
            }
            const int32_t result = hooks.sendKey(code);
            if (result != 0) {
                outcome.kind = MacroOutcome::Refused;
                outcome.code = result;
                outcome.line = i;
                return outcome;
            }
            // The gap follows every accepted key, the last of a line too.
            hooks.wait(MacroKeyGapMs);
        }
    }
    return outcome;
}

QString badPauseMessage(const MacroOutcome &outcome) {
    return QStringLiteral("Некорректное значение паузы \"%1\" в строке %2: "
                          "нужно целое число миллисекунд от 0 до %3")
        .arg(outcome.pauseText.trimmed())
        .arg(outcome.line + 1)
        .arg(MaxMacroPauseMs);
}
