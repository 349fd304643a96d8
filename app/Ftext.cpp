/*
 * Moves the receipt texts between the register and the dialog's line edits. readReceiptTexts reads
 * the org info, header and footer blocks in one session and keeps them as single-byte text; fill
 * splits each text into lines and shows them, converted, in three edits. An upload goes the other
 * way: blocksFromEdits converts the first three edits of each group, joins them, and
 * packReceiptTexts builds the three blocks, which are then written in the order org info, header,
 * footer. Edits beyond the third of the header and footer are created but never read or filled.
 */
#include "Ftext.h"

#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "Ucodepage.h"
#include "Udialogs.h"
#include "Usession.h"
#include "qvtalvek.h"

namespace {

// The joined organisation name is cut to 66 bytes before it is copied into info.orgName.
const int OrgNameMax = 66;

QByteArray blockText(const std::array<uint8_t, TALVEK_TEXT_BLOCK_SIZE> &block) {
    // The whole block size is the limit given to zeroTerminated, so a block with no zero byte
    // still yields at most TALVEK_TEXT_BLOCK_SIZE bytes.
    return zeroTerminated(reinterpret_cast<const char *>(block.data()), TALVEK_TEXT_BLOCK_SIZE);
}

// The text goes to the start of a zeroed block; it keeps a zero byte at the end.
void copyText(std::array<uint8_t, TALVEK_TEXT_BLOCK_SIZE> &block, const QByteArray &text) {
    // Zeroing first means the bytes after the text stay zero. Copying at most size - 1 bytes keeps
    // the last byte zero even for an overlong text.
    block.fill(0);
    std::memcpy(block.data(), text.constData(),
                std::min(static_cast<size_t>(text.size()), block.size() - 1));
}

// A stored line longer than the edit allows is shown whole, not cut, so an
// upload without edits gives back what was read.
void showLine(QLineEdit *edit, int maxLength, const QString &text) {
    // For example, with a limit of 22 and a stored line of 25 characters the edit's limit becomes
    // 25; a 10-character line keeps 22.
    edit->setMaxLength(std::max<int>(maxLength, static_cast<int>(text.size())));
    edit->setText(text);
}

void showLines(const std::array<QLineEdit *, 3> &edits, int maxLength, const QByteArray &text) {
    // Only the first three lines are shown, one per edit.
    const TextLines lines = splitLines(text);
    for (size_t i = 0; i < edits.size(); ++i)
        showLine(edits[i], maxLength, fromAnsi(lines[i]));
}

template <size_t N>
TextLines editLines(const std::array<QLineEdit *, N> &edits) {
    // Only edits 0 to 2 are read whatever N is, so uiHeader and uiFooter, with six edits each,
    // contribute their first three.
    return {toAnsi(edits[0]->text()), toAnsi(edits[1]->text()), toAnsi(edits[2]->text())};
}

QLineEdit *makeEdit(const QString &name, int maxLength, const QFont *font) {
    // The edit has no parent here; adding it to the grid in buildLayout makes the dialog its
    // parent.
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    // With no font the edit keeps the dialog's font, as the INN edit does.
    if (font)
        edit->setFont(*font);
    return edit;
}

}  // namespace

std::optional<ReceiptTexts> readReceiptTexts(QWidget *parent) {
    ReceiptTexts texts;
    // Each read is checked, and the first nonzero result ends the session without reading the
    // later blocks.
    const bool ok = runSession(parent, QStringLiteral("Ошибка загрузки данных %d"), [&](QV_TALVEK s) {
        std::array<uint8_t, TALVEK_TEXT_BLOCK_SIZE> block{};
        int32_t result = qv_talvek_read_orginfo(s, block.data());
        if (result != 0)
            return result;
        _TalvekOrgInfo info{};
        qv_talvek_unpack_orginfo(&info, block.data());
        texts.inn = zeroTerminated(info.inn, sizeof info.inn);
        texts.orgName = zeroTerminated(info.orgName, sizeof info.orgName);
        // The block is zeroed again before each read so no bytes of the previous block end up in
        // the next text.
        block.fill(0);
        result = qv_talvek_read_header(s, block.data());
        if (result != 0)
            return result;
        texts.header = blockText(block);
        block.fill(0);
        result = qv_talvek_read_footer(s, block.data());
        if (result != 0)
            return result;
        texts.footer = blockText(block);
        return 0;
    });
    if (!ok)
        return std::nullopt;
    return texts;
}

ReceiptBlocks packReceiptTexts(const QByteArray &inn, const TextLines &orgName,
                               const TextLines &header, const TextLines &footer) {
    _TalvekOrgInfo info{};
    // INN blanks are trimmed and the text is cut to InnMax. info starts zeroed, so bytes past the
    // copied text stay zero.
    const QByteArray innText = trimBlanks(inn).left(TFmText::InnMax);
    std::memcpy(info.inn, innText.constData(), static_cast<size_t>(innText.size()));
    const QByteArray nameText = joinLines(orgName).left(OrgNameMax);
    std::memcpy(info.orgName, nameText.constData(), static_cast<size_t>(nameText.size()));

    ReceiptBlocks blocks;
    // The org info goes through the library's packing, while the header and footer are copied in
    // as raw text.
    qv_talvek_pack_orginfo(blocks.orgInfo.data(), &info);
    copyText(blocks.header, joinLines(header));
    copyText(blocks.footer, joinLines(footer));
    return blocks;
}

TFmText::TFmText(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFmText"));
    setWindowTitle(QStringLiteral("Тексты"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(308, 374);
    buildLayout();
}

void TFmText::buildLayout() {
    QFont fixed(QStringLiteral("Lucida Console"), 8);
    // The monospace hint makes a fallback font fixed-width too when the named font is missing.
    fixed.setStyleHint(QFont::Monospace);

    uiOrgInn = makeEdit(QStringLiteral("uiOrgInn"), InnMax, nullptr);
    for (size_t i = 0; i < uiOrgName.size(); ++i)
        uiOrgName[i] = makeEdit(QStringLiteral("uiOrgName%1").arg(i + 1), LineMax, &fixed);
    for (size_t i = 0; i < uiHeader.size(); ++i) {
        uiHeader[i] = makeEdit(QStringLiteral("uiHeader%1").arg(i + 1), LineMax, &fixed);
        uiFooter[i] = makeEdit(QStringLiteral("uiFooter%1").arg(i + 1), LineMax, &fixed);
    }
    uiImportBtn = new QPushButton(QStringLiteral("Загрузить"));
    uiImportBtn->setObjectName(QStringLiteral("uiImportBtn"));
    uiImportBtn->setAutoDefault(false);
    uiExportBtn = new QPushButton(QStringLiteral("Выгрузить"));
    uiExportBtn->setObjectName(QStringLiteral("uiExportBtn"));
    uiExportBtn->setAutoDefault(false);

    auto *innLabel = new QLabel(QStringLiteral("ИНН предприятия:"));
    innLabel->setBuddy(uiOrgInn);
    auto *nameLabel = new QLabel(QStringLiteral("Наименование предприятия:"));
    nameLabel->setBuddy(uiOrgName[0]);
    auto *headerLabel = new QLabel(QStringLiteral("Заголовок чека:"));
    headerLabel->setBuddy(uiHeader[0]);
    auto *footerLabel = new QLabel(QStringLiteral("Подвал чека:"));
    footerLabel->setBuddy(uiFooter[0]);

    // The buttons sit in column 1, beside the INN edit and the first name line; every text edit is
    // in column 0.
    auto *grid = new QGridLayout(this);
    int row = 0;
    grid->addWidget(innLabel, row++, 0, 1, 2);
    grid->addWidget(uiOrgInn, row, 0);
    grid->addWidget(uiImportBtn, row++, 1);
    grid->addWidget(nameLabel, row++, 0, 1, 2);
    grid->addWidget(uiOrgName[0], row, 0);
    grid->addWidget(uiExportBtn, row++, 1);
    grid->addWidget(uiOrgName[1], row++, 0);
    grid->addWidget(uiOrgName[2], row++, 0);
    grid->addWidget(headerLabel, row++, 0, 1, 2);
    for (QLineEdit *edit : uiHeader)
        grid->addWidget(edit, row++, 0);
    grid->addWidget(footerLabel, row++, 0, 1, 2);
    for (QLineEdit *edit : uiFooter)
        grid->addWidget(edit, row++, 0);
    // The stretch row below the last edit takes any extra height, so the edits stay packed at the
    // top.
    grid->setRowStretch(row, 1);
    for (size_t i = 3; i < uiHeader.size(); ++i) {
        uiHeader[i]->hide();
        uiFooter[i]->hide();
    }

    connect(uiImportBtn, &QPushButton::clicked, this, &TFmText::uiImportBtnClick);
    connect(uiExportBtn, &QPushButton::clicked, this, &TFmText::uiExportBtnClick);
}

void TFmText::fill(const ReceiptTexts &texts) {
    showLine(uiOrgInn, InnMax, fromAnsi(texts.inn));
    showLines(uiOrgName, LineMax, texts.orgName);
    // showLines takes exactly three edits, so the first three of the six header and footer edits
    // are passed by hand.
    showLines({uiHeader[0], uiHeader[1], uiHeader[2]}, LineMax, texts.header);
    showLines({uiFooter[0], uiFooter[1], uiFooter[2]}, LineMax, texts.footer);
}

ReceiptBlocks TFmText::blocksFromEdits() const {
    // The INN is converted to single-byte text like the other lines.
    return packReceiptTexts(toAnsi(uiOrgInn->text()), editLines(uiOrgName), editLines(uiHeader),
                            editLines(uiFooter));
}

void TFmText::uiImportBtnClick() {
    guarded(this, [this] {
        // If the read fails, the edits keep what they showed.
        if (const std::optional<ReceiptTexts> texts = readReceiptTexts(this))
            fill(*texts);
    });
}

void TFmText::uiExportBtnClick() {
    guarded(this, [this] {
        // The blocks are built once, before the session opens.
        const ReceiptBlocks blocks = blocksFromEdits();
        const QString uploadFailed = QStringLiteral("Ошибка выгрузки данных %d");
        const bool ok = runSessionWith(this, uploadFailed, [&](QV_TALVEK s, QString &failFormat) {
            // The same upload text that was passed to runSessionWith is written into failFormat,
            // so a failing write is reported with it.
            failFormat = uploadFailed;
            int32_t result = qv_talvek_write_orginfo(s, blocks.orgInfo.data());
            // The writes are chained, and a nonzero result skips the blocks that follow it and is
            // returned.
            if (result == 0)
                result = qv_talvek_write_header(s, blocks.header.data());
            if (result == 0)
                result = qv_talvek_write_footer(s, blocks.footer.data());
            return result;
        });
        if (ok)
            dialogs().message(this, QStringLiteral("Выгрузка завершена"));
    });
}
