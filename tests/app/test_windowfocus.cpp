// Every window opens with the focus in its list or its first input, never
// on a button that a stray Space or Enter would press.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <functional>
#include <memory>

#include "AppTestSupport.h"
#include "Fdepts.h"
#include "Flimits.h"
#include "Fmacros.h"
#include "Fnetconfig.h"
#include "Fparams.h"
#include "Ftaxes.h"
#include "Ftext.h"
#include "Fusers.h"
#include "Ufilterdialog.h"
#include "Ugoodstable.h"
#include "Ugoodsview.h"

namespace {

// Holds a window label for test output, a factory that creates the dialog, and the objectName of
// the widget that should get the focus.
struct FocusCase {
    const char *window;
    std::function<QDialog *()> create;
    const char *firstInput;  // objectName
};

// Lets GoogleTest print the window label instead of raw bytes when a case fails.
void PrintTo(const FocusCase &c, std::ostream *os) { *os << c.window; }

class WindowFocus : public ::testing::TestWithParam<FocusCase> {};

// Waits until the window is really active before reading the focus. Focus on a child of the
// expected widget also counts as a pass.
TEST_P(WindowFocus, OpensInTheFirstInput) {
    testApp();
    ScriptedDialogs dialogs;
    const FocusCase c = GetParam();
    std::unique_ptr<QDialog> dlg(c.create());
    dlg->show();
    dlg->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    auto *expected = dlg->findChild<QWidget *>(QString::fromLatin1(c.firstInput));
    ASSERT_NE(expected, nullptr);
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(focus == expected || expected->isAncestorOf(focus))
        << "focus on " << focus->objectName().toStdString() << " (" << focus->metaObject()->className() << ")";
}

// Function-local statics are built on first call and live until exit. filterView sets the same
// table as its source model on every call.
GoodsTableModel *filterTable() {
    static GoodsTableModel table;
    return &table;
}

GoodsView *filterView() {
    static GoodsView view;
    view.setSourceModel(filterTable());
    return &view;
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowFocus,
    ::testing::Values(
        FocusCase{"settings", [] { return new TFmParams; }, "uiAddrEdit"},
        FocusCase{"cashiers", [] { return new TFmUsers; }, "uiUserList"},
        FocusCase{"departments", [] { return new TFmDepts(nullptr, DeptsBuffers()); }, "uiDeptList"},
        FocusCase{"taxes", [] { return new TFmTaxes(nullptr, TaxesBuffer{}); }, "uiTaxList"},
        FocusCase{"limits", [] { return new TFmLimits(nullptr, LimitsBuffers()); }, "uiMaxDept"},
        FocusCase{"texts", [] { return new TFmText; }, "uiOrgInn"},
        FocusCase{"network", [] { return new TFmNetConfig; }, "uiAddr"},
        FocusCase{"macros", [] { return new TFmMacros; }, "uiCmdMemo"},
        FocusCase{"custom filter", [] { return new TFmCustomFilter(filterView(), 1); }, "uiOp1"}));

// The key macros window must open at exactly 438 by 280 once it is exposed.
TEST(WindowSize, KeyMacrosWindowIs438x280) {
    testApp();
    TFmMacros dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(dlg.size(), QSize(438, 280));
}

}  // namespace
