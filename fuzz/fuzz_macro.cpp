// Key macros as the operator types them. The input is the memo's text
// (UTF-8) and the key at which the register refuses. Properties:
// - every line, written back in its plain form ("[name]", "[ПАУЗА]text",
//   or its digits and points), parses to the same instruction;
// - the lines of the text, each written with its line break, are the same lines;
// - a pause that parses, written as a number, parses to the same milliseconds;
// - playing sends exactly the keys of the lines in order, waits after each
//   accepted key and for each pause, and stops at the refused key, at a
//   pause that cannot be played, or at the end.
#include <QString>
#include <QStringList>

#include "FuzzCheck.h"
#include "Input.h"
#include "QtFuzzSupport.h"
#include "Umacro.h"

namespace {

QString plainForm(const MacroLine &line) {
    switch (line.kind) {
    case MacroLine::Pause:
        return QLatin1Char('[') + MacroPauseName + QLatin1Char(']') + line.pauseText;
    case MacroLine::Keys: {
        QString text;
        for (const int code : line.keys) {
            if (code < 0x100) {
                text += QChar(code);
                continue;
            }
            for (const MacroKeyName &key : macroKeyNames())
                if (key.code == code) text += QLatin1Char('[') + key.name + QLatin1Char(']');
        }
        return text;
    }
    default:
        return QString();
    }
}

bool sameLine(const MacroLine &a, const MacroLine &b) {
    return a.kind == b.kind && a.keys == b.keys && a.pauseText == b.pauseText;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Input in(data, size);
    const int refuseAt = int(in.range(0, 63));  // 63: no key refused
    const QString text = QString::fromUtf8(toByteArray(in.rest()));
    const QStringList lines = macroLines(text);

    QString rewritten;
    for (const QString &line : lines) rewritten += line + QLatin1Char('\n');
    FUZZ_CHECK(macroLines(rewritten) == lines);

    QVector<int> expectedKeys;
    QVector<int> expectedWaits;
    int stoppedAt = -1;
    MacroOutcome::Kind expectedKind = MacroOutcome::Completed;
    for (int i = 0; i < lines.size() && stoppedAt < 0; ++i) {
        const MacroLine parsed = parseMacroLine(lines[i]);
        const QString plain = plainForm(parsed);
        FUZZ_CHECK(!plain.contains(u'\n'));
        FUZZ_CHECK(sameLine(parseMacroLine(plain), parsed));
        FUZZ_CHECK(parsed.kind != MacroLine::Keys || !parsed.keys.isEmpty());
        if (parsed.kind == MacroLine::Pause) {
            const std::optional<int> ms = parsePauseMs(parsed.pauseText);
            if (!ms) {
                stoppedAt = i;
                expectedKind = MacroOutcome::BadPause;
                break;
            }
            FUZZ_CHECK(*ms >= 0 && *ms <= MaxMacroPauseMs);
            FUZZ_CHECK(parsePauseMs(QString::number(*ms)) == ms);
            expectedWaits.append(*ms);
        }
        for (const int code : parsed.keys) {
            expectedKeys.append(code);
            if (expectedKeys.size() - 1 == refuseAt) {
                stoppedAt = i;
                expectedKind = MacroOutcome::Refused;
                break;
            }
            expectedWaits.append(MacroKeyGapMs);
        }
    }

    QVector<int> sent, waits;
    MacroHooks hooks;
    hooks.sendKey = [&](int code) {
        sent.append(code);
        return sent.size() - 1 == refuseAt ? int32_t(-2) : int32_t(0);
    };
    hooks.wait = [&](int ms) { waits.append(ms); };
    const MacroOutcome outcome = playMacro(lines, hooks);
    FUZZ_CHECK(sent == expectedKeys);
    FUZZ_CHECK(waits == expectedWaits);
    FUZZ_CHECK(outcome.kind == expectedKind);
    FUZZ_CHECK(outcome.line == stoppedAt);
    if (expectedKind == MacroOutcome::Refused) FUZZ_CHECK(outcome.code == -2);
    return 0;
}
