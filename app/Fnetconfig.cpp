/*
 * Edits the register's network record, which holds its address, mask, gateway and DNS server.
 * readNetwork fetches the raw block in a session of its own, fill unpacks it and formats the four
 * addresses into the line edits, and uiSaveClick parses the texts back, packs them and writes the
 * block in another session. parseNetwork and formatNetwork convert between text and packed fields
 * through the in-addr helpers. The field order is addr, mask, gate, dns in the texts, the messages
 * and the record alike. "Загрузить" repeats the pre-read into the open window.
 */
#include "Fnetconfig.h"

#include <QFont>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Ucodepage.h"
#include "Udialogs.h"
#include "Ueditorparts.h"
#include "Uinaddr.h"
#include "Usession.h"
#include "qvtalvek.h"

namespace {

// Indexed like NetworkTexts, so the position of the field that fails to parse picks its message.
const std::array<QString, 4> FieldErrors = {
    QStringLiteral("Некорректное значение IP адреса"),
    QStringLiteral("Некорректное значение маски"),
    QStringLiteral("Некорректное значение шлюза"),
    QStringLiteral("Некорректное значение DNS сервера"),
};

}  // namespace

std::optional<NetworkBuffer> readNetwork(QWidget *parent) {
    NetworkBuffer buffer{};
    // The failure is shown by runSession with this message, and nothing is returned, so a partly
    // filled buffer never reaches a window.
    const bool ok = runSession(parent, QStringLiteral("Ошибка загрузки данных %d"),
                               [&](QV_TALVEK s) { return qv_talvek_read_network(s, buffer.data()); });
    if (!ok)
        return std::nullopt;
    return buffer;
}

NetworkParse parseNetwork(const NetworkTexts &texts) {
    std::array<uint32_t, 4> fields{};
    // Stops at the first field that fails. For example, a valid address with a bad mask gives no
    // record and the mask message, and the gateway and DNS are not checked.
    for (size_t i = 0; i < texts.size(); ++i) {
        // The text is converted with toAnsi before parsing, and the parsed bytes are stored in the
        // record's field form.
        const std::optional<InAddrBytes> bytes = parseInetAddr(toAnsi(texts[i]));
        if (!bytes)
            return {std::nullopt, FieldErrors[i]};
        fields[i] = inAddrToField(*bytes);
    }
    return {_TalvekNetwork{fields[0], fields[1], fields[2], fields[3]}, QString()};
}

NetworkTexts formatNetwork(const _TalvekNetwork &record) {
    return {formatInetAddr(inAddrFromField(record.addr)), formatInetAddr(inAddrFromField(record.mask)),
            formatInetAddr(inAddrFromField(record.gate)), formatInetAddr(inAddrFromField(record.dns))};
}

TFmNetConfig::TFmNetConfig(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFmNetConfig"));
    setWindowTitle(QStringLiteral("Настройка сети"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(325, 282);
    buildLayout();
}

void TFmNetConfig::buildLayout() {
    auto *form = new QFormLayout;
    // Each call creates one edit with its buddy label and adds it as the next form row, so the
    // call order below sets the row order.
    const auto addField = [&](const QString &name, const QString &caption) {
        // Children from the start, so that they come first in the focus
        // chain: the window opens in uiAddr, not on "Загрузить".
        auto *edit = new QLineEdit(this);
        edit->setObjectName(name);
        form->addRow(buddyLabel(caption, edit, this), edit);
        return edit;
    };
    uiAddr = addField(QStringLiteral("uiAddr"), QStringLiteral("IP адрес:"));
    uiMask = addField(QStringLiteral("uiMask"), QStringLiteral("Маска подсети:"));
    uiGate = addField(QStringLiteral("uiGate"), QStringLiteral("Шлюз:"));
    uiDNS = addField(QStringLiteral("uiDNS"), QStringLiteral("Адрес DNS сервера:"));

    // Sets uiLoad, uiSave and cxButton1, which start as null. The connects below use the first
    // two, so this call must come before them.
    QWidget *bottomPanel = loadSaveCloseBar(this, uiLoad, uiSave, cxButton1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addWidget(bottomPanel);

    connect(uiLoad, &QPushButton::clicked, this, &TFmNetConfig::uiLoadClick);
    connect(uiSave, &QPushButton::clicked, this, &TFmNetConfig::uiSaveClick);
}

// Only the first 16 bytes of the buffer are unpacked. The texts are assigned in formatNetwork's
// order.
void TFmNetConfig::fill(const uint8_t *record) {
    _TalvekNetwork net{};
    qv_talvek_unpack_network(&net, record);
    const NetworkTexts texts = formatNetwork(net);
    uiAddr->setText(texts[0]);
    uiMask->setText(texts[1]);
    uiGate->setText(texts[2]);
    uiDNS->setText(texts[3]);
}

// A successful read overwrites whatever is in the four fields, including unsaved edits. A failed
// read leaves them as they are.
void TFmNetConfig::uiLoadClick() {
    guarded(this, [this] {
        if (const std::optional<NetworkBuffer> buffer = readNetwork(this))
            fill(buffer->data());
    });
}

void TFmNetConfig::uiSaveClick() {
    guarded(this, [this] {
        const NetworkParse parsed =
            parseNetwork({uiAddr->text(), uiMask->text(), uiGate->text(), uiDNS->text()});
        // A field that does not parse shows its own message, and nothing is packed or sent.
        if (!parsed.record) {
            dialogs().message(this, parsed.error);
            return;
        }
        NetworkBuffer buffer{};
        // A nonzero pack result is shown with its code, and no session is opened.
        const int32_t packed = qv_talvek_pack_network(buffer.data(), &*parsed.record);
        if (packed != 0) {
            dialogs().message(this, withCode(QStringLiteral("Ошибка конвертации %d"), packed));
            return;
        }
        const bool ok = runSession(this, QStringLiteral("Ошибка выгрузки данных %d"),
                                   [&](QV_TALVEK s) { return qv_talvek_write_network(s, buffer.data()); });
        // Success is reported here only. A failed write is handled by runSession with the message
        // above.
        if (ok)
            dialogs().message(this, QStringLiteral("Выгрузка завершена"));
    });
}
