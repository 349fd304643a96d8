// The network settings editor: the register's own address, subnet mask,
// default gateway and DNS server.
#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <optional>

#include "Talvek_types.h"

class QLineEdit;
class QPushButton;

using NetworkBuffer = std::array<uint8_t, TALVEK_BLOCK_SIZE>;  // the first 16 bytes are the record

// Reads the network record in a session of its own; shows the failure and
// gives nothing when it fails. The pre-read and "Загрузить" both use it.
std::optional<NetworkBuffer> readNetwork(QWidget *parent);

// The four fields' texts, in the order addr, mask, gate, dns.
using NetworkTexts = std::array<QString, 4>;

struct NetworkParse {
    std::optional<_TalvekNetwork> record;
    QString error;  // the first field's message when a field does not parse
};

NetworkParse parseNetwork(const NetworkTexts &texts);
NetworkTexts formatNetwork(const _TalvekNetwork &record);

class TFmNetConfig : public QDialog {
    Q_OBJECT
public:
    explicit TFmNetConfig(QWidget *parent = nullptr);

    // Takes a buffer whose first 16 bytes are a network record.
    void fill(const uint8_t *record);

    QLineEdit *uiAddr = nullptr;
    QLineEdit *uiMask = nullptr;
    QLineEdit *uiGate = nullptr;
    QLineEdit *uiDNS = nullptr;
    QPushButton *uiLoad = nullptr;
    QPushButton *uiSave = nullptr;
    QPushButton *cxButton1 = nullptr;

public slots:
    void uiLoadClick();
    void uiSaveClick();

private:
    void buildLayout();
};
