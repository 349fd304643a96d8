// The departments editor: names, taxes and digit capacities of the
// register's 16 departments. The taxes are shown only to be picked.
#pragma once

#include <QDialog>
#include <array>
#include <optional>

#include "Talvek_types.h"
#include "Udeptsdata.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QSplitter;

// The department block and the tax block as read from the register.
struct DeptsBuffers {
    std::array<uint8_t, TALVEK_BLOCK_SIZE> depts{};
    std::array<uint8_t, TALVEK_BLOCK_SIZE> taxes{};
};

class TFmDepts : public QDialog {
    Q_OBJECT
public:
    TFmDepts(QWidget *parent, const DeptsBuffers &buffers);

    // Reads the departments and the taxes in a session of its own; on a
    // failure the operator has been told and nothing is returned.
    static std::optional<DeptsBuffers> preRead(QWidget *parent);

    // Rebuilds both lists and both item lists from packed blocks.
    void fill(const DeptsBuffers &buffers);

    const DeptsEditorData &data() const { return m_data; }

    QListWidget *uiDeptList = nullptr;
    QSplitter *Splitter1 = nullptr;
    QLineEdit *uiName = nullptr;
    QComboBox *uiTax = nullptr;
    QLabel *uiTaxValue = nullptr;
    QSpinBox *uiDigits = nullptr;
    QPushButton *uiApply = nullptr;
    QPushButton *uiLoad = nullptr;
    QPushButton *uiSave = nullptr;

public slots:
    void FormCreate();
    void uiDeptListClick();
    void uiTaxPropertiesChange();
    void uiApplyClick();
    void uiLoadClick();
    void uiSaveClick();

private:
    void buildLayout();
    int selectedIndex() const;  // the highlighted item, -1 when none

    DeptsEditorData m_data;
};
