/*
 * Mirrors an ExchangeLog in a separate window. The constructor shows the lines the log already
 * holds, then follows its linesAdded and cleared signals, and only then starts the log listening.
 * The text view keeps at most MaxLines paragraphs, the same limit the label shows. Clearing goes
 * through the log, and the view empties when the log's cleared signal arrives. Saving writes the
 * log's own lines to a file, not the view's text.
 */
#include "Fexchangelog.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

#include "Udialogs.h"
#include "Uexchangelog.h"

TFmExchangeLog::TFmExchangeLog(ExchangeLog *log, QWidget *owner)
    : QWidget(owner, Qt::Window), m_log(log) {
    setObjectName(QStringLiteral("TFmExchangeLog"));
    setWindowTitle(QStringLiteral("Журнал обмена"));
    resize(760, 420);

    uiLogText = new QPlainTextEdit(this);
    uiLogText->setObjectName(QStringLiteral("uiLogText"));
    uiLogText->setReadOnly(true);
    uiLogText->setLineWrapMode(QPlainTextEdit::NoWrap);
    // With a block limit the view drops its oldest paragraphs once more than MaxLines are present.
    uiLogText->setMaximumBlockCount(ExchangeLog::MaxLines);
    uiLogText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    uiLogLabel = new QLabel(this);
    uiLogLabel->setObjectName(QStringLiteral("uiLogLabel"));
    uiLogLabel->setBuddy(uiLogText);
    uiClearBtn = new QPushButton(QStringLiteral("Очистить"), this);
    uiClearBtn->setObjectName(QStringLiteral("uiClearBtn"));
    uiSaveBtn = new QPushButton(QStringLiteral("Сохранить в файл..."), this);
    uiSaveBtn->setObjectName(QStringLiteral("uiSaveBtn"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(uiClearBtn);
    buttons->addWidget(uiSaveBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(uiLogLabel);
    layout->addWidget(uiLogText, 1);
    layout->addLayout(buttons);

    connect(uiClearBtn, &QPushButton::clicked, this, &TFmExchangeLog::uiClearBtnClick);
    connect(uiSaveBtn, &QPushButton::clicked, this, &TFmExchangeLog::uiSaveBtnClick);
    // The window is the context object of these connections, so they end when the window is
    // destroyed, even though the log lives on.
    connect(m_log, &ExchangeLog::linesAdded, this, [this](const QStringList &added) {
        // Joining with newlines lets one append put each added line into a paragraph of its own.
        uiLogText->appendPlainText(added.join(QLatin1Char('\n')));  // one paragraph a line
        showCount();
    });
    connect(m_log, &ExchangeLog::cleared, this, [this] {
        uiLogText->clear();
        showCount();
    });

    // The check avoids adding an empty first paragraph when the log holds nothing.
    if (!m_log->lines().isEmpty())
        uiLogText->appendPlainText(m_log->lines().join(QLatin1Char('\n')));
    showCount();
    m_log->listen();
}

void TFmExchangeLog::showCount() {
    uiLogLabel->setText(QStringLiteral("&Обмены (%1, хранятся последние %2):")
                            .arg(m_log->lines().size())
                            .arg(ExchangeLog::MaxLines));
}

// Only the log is cleared here. The view is emptied by the log's cleared signal.
void TFmExchangeLog::uiClearBtnClick() { m_log->clear(); }

void TFmExchangeLog::uiSaveBtnClick() {
    guarded(this, [this] {
        const QString fileName = dialogs().saveFileName(
            this, QStringLiteral("Сохранить журнал обмена"),
            QStringLiteral("Текстовые файлы (*.txt);;Все файлы (*.*)"), QStringLiteral("txt"),
            QString());
        // An empty name means the operator cancelled the file dialog.
        if (fileName.isEmpty())
            return;
        // The log is flushed before lines() is read, so the file holds what the log has collected
        // at this moment.
        m_log->flush();
        QByteArray bytes;
        for (const QString &line : m_log->lines())
            bytes += line.toUtf8() + "\r\n";
        // QSaveFile replaces the target only on commit, so a failed write leaves an existing file
        // as it was. The AppError is thrown inside guarded, which handles it for this window.
        QSaveFile file(fileName);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            throw AppError(QStringLiteral("Не удалось записать файл \"%1\": %2")
                               .arg(fileName, file.errorString()));
    });
}
