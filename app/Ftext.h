// The receipt texts editor: the taxpayer number, the organisation's name
// and the receipt header and footer, three lines each.
#pragma once

#include <QByteArray>
#include <QDialog>
#include <array>
#include <optional>

#include "Talvek_types.h"
#include "Utextlines.h"

class QLineEdit;
class QPushButton;

// The four texts as the register holds them (single-byte, lines split by LF).
struct ReceiptTexts {
    QByteArray inn;
    QByteArray orgName;
    QByteArray header;
    QByteArray footer;
};

// What an upload writes: the org info block, the header and footer blocks.
struct ReceiptBlocks {
    std::array<uint8_t, TALVEK_TEXT_BLOCK_SIZE> orgInfo{};
    std::array<uint8_t, TALVEK_TEXT_BLOCK_SIZE> header{};
    std::array<uint8_t, TALVEK_TEXT_BLOCK_SIZE> footer{};
};

// Reads the org info, header and footer blocks in a session of its own;
// shows the failure and gives nothing when it fails. The pre-read and
// "Загрузить" both use it.
std::optional<ReceiptTexts> readReceiptTexts(QWidget *parent);

// Builds the blocks of an upload from the edit lines (single-byte text).
ReceiptBlocks packReceiptTexts(const QByteArray &inn, const TextLines &orgName,
                               const TextLines &header, const TextLines &footer);

class TFmText : public QDialog {
    Q_OBJECT
public:
    static constexpr int InnMax = 12;
    static constexpr int LineMax = 22;

    explicit TFmText(QWidget *parent = nullptr);

    void fill(const ReceiptTexts &texts);

    QLineEdit *uiOrgInn = nullptr;
    std::array<QLineEdit *, 3> uiOrgName{};  // uiOrgName1..3
    std::array<QLineEdit *, 6> uiHeader{};   // uiHeader1..6; 4 to 6 hidden and unused
    std::array<QLineEdit *, 6> uiFooter{};   // uiFooter1..6; 4 to 6 hidden and unused
    QPushButton *uiImportBtn = nullptr;
    QPushButton *uiExportBtn = nullptr;

public slots:
    void uiImportBtnClick();
    void uiExportBtnClick();

private:
    void buildLayout();
    ReceiptBlocks blocksFromEdits() const;
};
