// The taxes editor: names, rates and inclusive flags of the register's
// five taxes. A tax keeps its position: departments refer to it by number.
#pragma once

#include <QDialog>
#include <array>
#include <optional>

#include "Talvek_types.h"
#include "Utaxesdata.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSplitter;
class TCalcEdit;

// The tax block as read from the register (its first 120 bytes are used).
using TaxesBuffer = std::array<uint8_t, TALVEK_BLOCK_SIZE>;

class TFmTaxes : public QDialog {
    Q_OBJECT
public:
    TFmTaxes(QWidget *parent, const TaxesBuffer &buffer);

    // Reads the taxes in a session of its own; on a failure the operator
    // has been told and nothing is returned.
    static std::optional<TaxesBuffer> preRead(QWidget *parent);

    // Rebuilds the tax list and the list box from packed records.
    void fill(const TaxesBuffer &buffer);

    const TaxesEditorData &data() const { return m_data; }

    QListWidget *uiTaxList = nullptr;
    QSplitter *Splitter1 = nullptr;
    QLineEdit *uiName = nullptr;
    TCalcEdit *uiValue = nullptr;  // percent: 18 means 18 %
    QCheckBox *uiInclusive = nullptr;
    QPushButton *uiApply = nullptr;
    QPushButton *uiLoad = nullptr;
    QPushButton *uiSave = nullptr;

public slots:
    void FormCreate();
    void uiTaxListClick();
    void uiApplyClick();
    void uiLoadClick();
    void uiSaveClick();

private:
    void buildLayout();
    int selectedIndex() const;  // the highlighted item, -1 when none

    TaxesEditorData m_data;
};
