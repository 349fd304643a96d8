// Shared pieces of the utility's tests: a scripted dialog seam that records
// every call and answers from queues, the offscreen application, and a
// config.ini in a temporary folder that points the utility at 127.0.0.1.
#pragma once

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <vector>

#include "Emulator.h"
#include "Udialogs.h"
#include "Uparams.h"

// The application every test runs in (created once, offscreen, by the test
// main; created here if a test reaches it first).
inline QApplication &testApp() {
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        return *app;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "app_tests";
    static char *argv[] = {name, nullptr};
    return *new QApplication(argc, argv);  // lives until the process ends
}

struct DialogCall {
    enum Kind { Message, Confirm, Error, OpenFile, SaveFile };
    Kind kind;
    QString caption;      // confirm caption, file dialog title
    QString text;         // message text; file filter for file dialogs
    QString suffix;       // file dialogs: default suffix
    QString initialName;  // save dialog: proposed name
};

// Installs itself as the dialog seam for its lifetime. Confirmations take
// their answer from `answers` (Cancel when empty); file dialogs take theirs
// from `fileNames` (empty = the operator cancelled).
class ScriptedDialogs : public DialogSeam {
public:
    ScriptedDialogs() { setDialogs(this); }
    ~ScriptedDialogs() override { setDialogs(nullptr); }
    ScriptedDialogs(const ScriptedDialogs &) = delete;
    ScriptedDialogs &operator=(const ScriptedDialogs &) = delete;

    std::vector<DialogCall> calls;
    std::deque<Answer> answers;
    std::deque<QString> fileNames;

    void message(QWidget *, const QString &text) override {
        calls.push_back({DialogCall::Message, QString(), text, QString(), QString()});
    }
    Answer confirm(QWidget *, const QString &caption, const QString &text) override {
        calls.push_back({DialogCall::Confirm, caption, text, QString(), QString()});
        return take(answers, Answer::Cancel);
    }
    void error(QWidget *, const QString &text) override {
        calls.push_back({DialogCall::Error, QString(), text, QString(), QString()});
    }
    QString openFileName(QWidget *, const QString &title, const QString &filter,
                         const QString &defaultSuffix) override {
        calls.push_back({DialogCall::OpenFile, title, filter, defaultSuffix, QString()});
        return take(fileNames, QString());
    }
    QString saveFileName(QWidget *, const QString &title, const QString &filter,
                         const QString &defaultSuffix, const QString &initialName) override {
        calls.push_back({DialogCall::SaveFile, title, filter, defaultSuffix, initialName});
        return take(fileNames, QString());
    }

    // The texts of the calls of one kind, oldest first.
    QStringList texts(DialogCall::Kind kind) const {
        QStringList out;
        for (const DialogCall &c : calls)
            if (c.kind == kind)
                out << c.text;
        return out;
    }
    QStringList messages() const { return texts(DialogCall::Message); }
    QStringList errors() const { return texts(DialogCall::Error); }
    void clear() { calls.clear(); }

private:
    template <typename T>
    static T take(std::deque<T> &queue, const T &fallback) {
        if (queue.empty())
            return fallback;
        T value = queue.front();
        queue.pop_front();
        return value;
    }
};

// Writes config.ini with the given address and port in a temporary folder,
// points Uparams at it and loads it. The folder goes away with the object;
// the address stays at what was written.
class TempConfig {
public:
    explicit TempConfig(int port, const QString &address = QStringLiteral("127.0.0.1")) {
        write(QStringLiteral("[device]\r\naddress=%1\r\nport=%2\r\n").arg(address).arg(port));
        Uparams::setIniPath(path());
        Uparams::resetToDefaults();
        Uparams::load();
    }
    QString path() const { return m_dir.filePath(QStringLiteral("config.ini")); }
    QString dir() const { return m_dir.path(); }
    // Replaces the file's contents (Windows-1251 bytes as given).
    void write(const QByteArray &bytes) const {
        QFile f(path());
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
    }
    void write(const QString &text) const { write(text.toUtf8()); }
    QByteArray read() const {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_dir;
};

// A port on 127.0.0.1 where nothing listens: a stopped emulator's.
inline uint16_t closedPort() {
    talvek_emu::Emulator emu;
    emu.start(0);
    const uint16_t port = emu.port();
    emu.stop();
    return port;
}

// A register emulator on 127.0.0.1 with config.ini pointing at it.
class EmulatedRegister {
public:
    explicit EmulatedRegister(const talvek_emu::Layout &layout = talvek_emu::Layout())
        : emu(layout), m_started(emu.start(0)), config(emu.port()) {}
    bool started() const { return m_started; }

    talvek_emu::Emulator emu;

private:
    bool m_started;

public:
    TempConfig config;
};
