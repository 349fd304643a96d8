// The Qt side of the dialog seam: message boxes show plain text and every
// text Qt itself supplies (buttons, file dialog, edit menus) is Russian.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTimer>
#include <functional>
#include <memory>

#include "AppTestSupport.h"
#include "Udialogs.h"
#include "Utranslation.h"

namespace {

// Runs `show` (which opens a modal dialog) and, once the dialog is up,
// hands it to `inspect` and closes it.
void inspectModal(const std::function<void()> &show, const std::function<void(QDialog *)> &inspect) {
    // show() blocks in the modal loop, so a 10 ms timer polls for the active modal dialog. The
    // seen flag makes inspect run once, reject() lets show() return, and the final check fails if
    // no dialog ever appeared.
    bool seen = false;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dlg || seen)
            return;
        seen = true;
        inspect(dlg);
        dlg->reject();
    });
    timer.start();
    show();
    timer.stop();
    EXPECT_TRUE(seen);
}

// Button texts are collected from every button box with '&' mnemonics removed, then sorted so the
// comparison ignores button order.
QStringList buttonTexts(QDialog *dlg) {
    QStringList texts;
    for (QDialogButtonBox *box : dlg->findChildren<QDialogButtonBox *>())
        for (QAbstractButton *b : box->buttons())
            texts << b->text().remove(u'&');
    texts.sort();
    return texts;
}

// Two or more Latin letters in a row count as an untranslated word; single letters do not.
bool latinWords(const QString &text) {
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]{2,}"));
    return latin.match(text).hasMatch();
}

class QtDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        // The test stops if the Russian Qt texts cannot be installed on the application.
        ASSERT_TRUE(installRussianQtTexts(testApp()));
        setDialogs(nullptr);  // the real message boxes
    }
};

struct BoxCase {
    const char *what;
    std::function<void()> show;
    QStringList buttons;
};

TEST_F(QtDialogs, MessageBoxesShowPlainTextWithRussianButtons) {
    // The <b> markup must show literally: the box is plain text and returns the string unchanged.
    const QString text = QStringLiteral("Пауза <b>5</b>");
    const std::vector<BoxCase> cases = {
        {"message", [&] { dialogs().message(nullptr, text); }, {QStringLiteral("OK")}},
        {"error", [&] { dialogs().error(nullptr, text); }, {QStringLiteral("OK")}},
        {"confirm", [&] { dialogs().confirm(nullptr, QStringLiteral("Удалить"), text); },
         {QStringLiteral("Да"), QStringLiteral("Нет"), QStringLiteral("Отмена")}},
    };
    for (const BoxCase &c : cases) {
        SCOPED_TRACE(c.what);
        inspectModal(c.show, [&](QDialog *dlg) {
            auto *box = qobject_cast<QMessageBox *>(dlg);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->textFormat(), Qt::PlainText);
            EXPECT_EQ(box->text(), text);
            QStringList want = c.buttons;
            want.sort();
            EXPECT_EQ(buttonTexts(dlg), want);
        });
    }
}

// The save dialog must offer only "Отмена" and "Сохранить", and no label may contain a Latin word.
TEST_F(QtDialogs, FileDialogSpeaksRussian) {
    inspectModal(
        [] { dialogs().saveFileName(nullptr, QStringLiteral("Сохранить как"), QStringLiteral("Файлы CSV (*.csv)"),
                                    QStringLiteral("csv"), QString()); },
        [](QDialog *dlg) {
            EXPECT_TRUE(qobject_cast<QFileDialog *>(dlg) != nullptr);
            EXPECT_EQ(buttonTexts(dlg), (QStringList{QStringLiteral("Отмена"), QStringLiteral("Сохранить")}));
            for (QLabel *label : dlg->findChildren<QLabel *>())
                EXPECT_FALSE(latinWords(label->text())) << label->text().toStdString();
        });
}

TEST_F(QtDialogs, EditContextMenuSpeaksRussian) {
    QLineEdit edit;
    edit.setText(QStringLiteral("текст"));
    // createStandardContextMenu hands ownership of the menu to the caller, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    int shown = 0;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            continue;
        ++shown;
        const QString text = a->text().section(u'\t', 0, 0);  // without the shortcut
        EXPECT_FALSE(latinWords(QString(text).remove(u'&'))) << text.toStdString();
    }
    // More than three real entries must be checked, so an almost empty menu cannot pass.
    EXPECT_GT(shown, 3);
}

}  // namespace
