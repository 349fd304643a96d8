// The limits editor: number of departments, default department, maximum
// price, deposit and quantity, and two switches. The departments are read
// only to offer their names for the default department.
#pragma once

#include <QDialog>
#include <array>
#include <optional>

#include "Talvek_types.h"
#include "Ulimitsdata.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;
class TCalcEdit;

// The packed limits record and the department block as read from the register.
struct LimitsBuffers {
    std::array<uint8_t, TALVEK_BLOCK_SIZE> limits{};
    std::array<uint8_t, TALVEK_BLOCK_SIZE> depts{};
};

class TFmLimits : public QDialog {
    Q_OBJECT
public:
    TFmLimits(QWidget *parent, const LimitsBuffers &buffers);

    // Reads the limits and the departments in a session of its own; on a
    // failure the operator has been told and nothing is returned.
    static std::optional<LimitsBuffers> preRead(QWidget *parent);

    // Puts a packed limits record and a packed department block into the controls.
    void fill(const LimitsBuffers &buffers);

    // What the controls hold now.
    LimitsValues values();  // takes in what is typed

    const _TalvekDept &dept(int index) const { return m_depts.at(static_cast<size_t>(index)); }

    QSpinBox *uiMaxDept = nullptr;
    QComboBox *uiDefDept = nullptr;
    TCalcEdit *uiMaxPrice = nullptr;
    TCalcEdit *uiMaxDeposit = nullptr;
    TCalcEdit *uiMaxQuant = nullptr;
    QCheckBox *uiAutoIncass = nullptr;
    QCheckBox *uiEditPrice = nullptr;
    QPushButton *uiLoad = nullptr;
    QPushButton *uiSave = nullptr;
    QPushButton *cxButton1 = nullptr;  // "Закрыть"

public slots:
    void uiMaxDeptPropertiesChange();
    void uiLoadClick();
    void uiSaveClick();

private:
    void buildLayout();

    std::array<_TalvekDept, Ulimits::DeptCount> m_depts{};
};
