// The key macro language and its player, apart from any window.
//
// One instruction per line. A line holding both "[" and "]" names a key:
// the name lies between the first "[" and the first "]" (empty when that
// "]" comes first), the rest of the line is ignored. "ПАУЗА" waits the
// milliseconds written after the first "]". Any other line presses the
// key of each of its digits and points, in order.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>
#include <functional>
#include <optional>

struct MacroKeyName {
    QString name;
    int code;
};

// The register's named keys in the order names are compared.
const QVector<MacroKeyName> &macroKeyNames();
extern const QString MacroPauseName;  // "ПАУЗА"

// The longest pause a macro may ask for, in milliseconds.
constexpr int MaxMacroPauseMs = 60000;
// The wait after every accepted key.
constexpr int MacroKeyGapMs = 10;

struct MacroLine {
    enum Kind { Keys, Pause, Nothing };
    Kind kind = Nothing;
    QVector<int> keys;  // Keys: the codes to press, in order
    QString pauseText;  // Pause: the text after the first "]"
};

MacroLine parseMacroLine(const QString &line);

// A pause's milliseconds: a decimal integer, blanks around it allowed,
// from 0 to MaxMacroPauseMs. Nothing for anything else.
std::optional<int> parsePauseMs(const QString &text);

// The lines of a memo's text; a final line break does not start a line.
QStringList macroLines(const QString &text);

struct MacroOutcome {
    enum Kind { Completed, Refused, BadPause, Aborted };
    Kind kind = Completed;
    int32_t code = 0;   // Refused: the key's result
    int line = -1;      // Refused, BadPause: index of the line
    QString pauseText;  // BadPause: what the line asked for
};

struct MacroHooks {
    std::function<int32_t(int code)> sendKey;
    std::function<void(int ms)> wait;
    std::function<void(int line)> lineStarted;    // may be empty
    std::function<bool()> abortRequested;         // may be empty
};

// Plays the lines until the end, a refused key, a bad pause or an abort.
MacroOutcome playMacro(const QStringList &lines, const MacroHooks &hooks);

// The message for a pause that cannot be played.
QString badPauseMessage(const MacroOutcome &outcome);
