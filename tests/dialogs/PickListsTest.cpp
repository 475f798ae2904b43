#include "GridClick.h"
#include "PgTestServer.h"
#include "QStringPrinter.h"
#include "TestSupport.h"
#include "common/Cp950.h"
#include "common/Globals.h"
#include "db/Database.h"
#include "db/DbTestSupport.h"
#include "dialogs/ElasticPanel.h"
#include "dialogs/FGLoad.h"
#include "dialogs/Grid.h"
#include "dialogs/fmStoreDisp.h"
#include "dialogs/frmCombo.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString kDb = QStringLiteral("KPICK");
const QColor kTicked(128, 255, 255);

// Two zones and a zone that is never listed; S03 is withheld by StoreRight, S04 not.
class PickLists : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!pgAvailable())
            GTEST_SKIP() << pgUnavailableReason().toStdString();
        pointIniAtPg();
        recreateDatabase(kDb);
        psql(kDb, "insert into store (storeid, zoneno, listno) values "
                  "('S01','Z1',2), ('S02','Z1',1), ('S03','Z2',1), ('S04','Z2',2), "
                  "('S99','XXX',1);"
                  "insert into storeright values ('S03','','','Y'), ('S04','','','N');"
                  "insert into menuitem (itemname, itemcode) values "
                  "('紅茶','T01'), ('綠茶', NULL), ('奶茶','T03');");
        ASSERT_TRUE(ConnectServer(kDb, headOffice()));
    }
    void TearDown() override { headOffice().close(); }

    ScratchFolder folder;
    CollectingWarningBox box;
};

Grid* storeList(QWidget* w) {
    return w->findChild<Grid*>("fgList");
}
void press(QWidget* w, const char* name) {
    QTest::mouseClick(w->findChild<QAbstractButton*>(name), Qt::LeftButton);
}

// Runs action on the pick window that the next call opens; a window that the action left
// open is a failure, and is closed so that the call returns.
void onPickWindow(const std::function<void(QWidget*)>& action) {
    whenModal([action](QWidget* w) {
        action(w);
        if (w->isVisible()) {
            ADD_FAILURE() << "the window is still open";
            w->close();
        }
    });
}

// The message of a message window; empty for another window.
QString messageOf(QWidget* w) {
    auto* panel = w->findChild<ElasticPanel*>(QStringLiteral("elaMsg"));
    return w->objectName() == QStringLiteral("frmSure") && panel ? panel->text() : QString();
}

// Ticks or unticks the box as the operator does, with a click on its square.
void clickBox(QWidget* w) {
    auto* box = w->findChild<QCheckBox*>("chkSelectStoreAll");
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

// Rows of the store list: "Z1" for a zone row, "Z1/S02" for a store, "*" for a ticked one.
QString rowsOf(Grid* grid) {
    QStringList rows;
    for (int r = 1; r < grid->rows(); ++r) {
        QString row = grid->cellText(r, 0);
        if (!grid->cellText(r, 1).isEmpty())
            row += QLatin1Char('/') + grid->cellText(r, 1);
        if (grid->rowMarked(r))
            row += QLatin1Char('*');
        rows << row;
    }
    return rows.join(QLatin1Char(' '));
}

TEST_F(PickLists, OneStoreIsChosenByAClickAndZoneRowsOnlyFoldTheirStores) {
    QString listed;
    bool boxShown = true;
    bool zoneFolded = false, zoneOpened = false, openAfterZoneOK = false;
    onPickWindow([&](QWidget* w) {
        Grid* grid = storeList(w);
        listed = rowsOf(grid);
        boxShown = w->findChild<QCheckBox*>("chkSelectStoreAll")->isVisible();
        clickGridCell(grid, 1, 0);
        zoneFolded = grid->isRowHidden(1) && grid->isRowHidden(2); // view rows of S02, S01
        clickGridCell(grid, 1, 0);
        zoneOpened = !grid->isRowHidden(1) && !grid->isRowHidden(2);
        press(w, "cmdOK"); // a zone row is current: nothing
        openAfterZoneOK = w->isVisible();
        clickGridCell(grid, 3, 1);
    });
    ASSERT_TRUE(fmStoreDisp::SelectOneStore());
    EXPECT_EQ(listed, "Z1 Z1/S02 Z1/S01 Z2 Z2/S04");
    EXPECT_FALSE(boxShown);
    EXPECT_TRUE(zoneFolded);
    EXPECT_TRUE(zoneOpened);
    EXPECT_TRUE(openAfterZoneOK);
    EXPECT_EQ(fmStoreDisp::instance().ZoneNo(), QStringLiteral("Z1"));
    EXPECT_EQ(fmStoreDisp::instance().StoreID(), QStringLiteral("S01"));

    // "確定" on a store row reached by keys answers with that row; the earlier choice
    // is gone at the opening.
    QString zoneAtOpening = QStringLiteral("?");
    onPickWindow([&](QWidget* w) {
        zoneAtOpening = fmStoreDisp::instance().ZoneNo();
        storeList(w)->selectCell(5, 1);
        press(w, "cmdOK");
    });
    ASSERT_TRUE(fmStoreDisp::SelectOneStore());
    EXPECT_EQ(zoneAtOpening, QString());
    EXPECT_EQ(fmStoreDisp::instance().StoreID(), QStringLiteral("S04"));
}

TEST_F(PickLists, TicksClickedStoresAndCopiesThemToTheGridInListOrder) {
    Grid target;
    target.setHeaderFormat(QStringLiteral("店代號"));
    target.appendRow(QStringLiteral("OLD"));
    QColor ticked, unticked;
    onPickWindow([&](QWidget* w) {
        Grid* grid = storeList(w);
        clickGridCell(grid, 5, 1); // S04
        clickGridCell(grid, 2, 1); // S02
        clickGridCell(grid, 3, 1); // S01
        clickGridCell(grid, 3, 1); // S01 again: unticked
        ticked = grid->cellBackColor(2, 0);
        unticked = grid->cellBackColor(3, 1);
        EXPECT_EQ(rowsOf(grid), "Z1 Z1/S02* Z1/S01 Z2 Z2/S04*");
        screenshot(w, "fmStoreDisp");
        press(w, "cmdOK");
    });
    ASSERT_TRUE(fmStoreDisp::SelectStoreToGrid(target));
    EXPECT_EQ(ticked, kTicked);
    EXPECT_EQ(unticked, storeList(&fmStoreDisp::instance())->gridBackColor());
    ASSERT_EQ(target.rows(), 3);
    EXPECT_EQ(target.cellText(1, 0), QStringLiteral("S02"));
    EXPECT_EQ(target.cellText(2, 0), QStringLiteral("S04"));

    // Nothing ticked: "確定" takes the store row it stands on.
    onPickWindow([&](QWidget* w) {
        storeList(w)->selectCell(3, 1);
        press(w, "cmdOK");
    });
    ASSERT_TRUE(fmStoreDisp::SelectStoreToGrid(target));
    ASSERT_EQ(target.rows(), 2);
    EXPECT_EQ(target.cellText(1, 0), QStringLiteral("S01"));
}

// What a screen reader hears of a cell: "Z1 已展開", "S02 checked", "S01 not checked" (a
// store that can be ticked).
QString heardCell(QAccessibleInterface* cell) {
    QString words = cell->text(QAccessible::Name);
    if (!cell->text(QAccessible::Description).isEmpty())
        words += QLatin1Char(' ') + cell->text(QAccessible::Description);
    if (cell->state().checked)
        words += QStringLiteral(" checked");
    else if (cell->state().checkable)
        words += QStringLiteral(" not checked");
    return words;
}

// The list as the accessibility tree shows it now. Without a screen reader listening (no
// accessibility bridge here) the views do not tell the tree of changed rows, and the cells it
// handed out before would stand for rows that are gone: the tree is asked afresh.
QAccessibleTableInterface* tableOf(Grid* grid) {
    QAccessible::deleteAccessibleInterface(
        QAccessible::uniqueId(QAccessible::queryAccessibleInterface(grid)));
    return QAccessible::queryAccessibleInterface(grid)->tableInterface();
}

// What a screen reader hears of a row of the list.
QString heard(Grid* grid, int row) {
    QAccessibleTableInterface* table = tableOf(grid);
    const bool zone = grid->cellText(row, 1).isEmpty();
    return heardCell(table->cellAt(row - grid->headerRows(), zone ? 0 : 1));
}

TEST_F(PickLists, ScreenReadersHearFoldedZonesAndTickedStores) {
    QStringList heardRows;
    onPickWindow([&](QWidget* w) {
        Grid* grid = storeList(w);
        const auto hear = [&] {
            QStringList rows;
            for (int r = 1; r < grid->rows(); ++r)
                rows << heard(grid, r);
            heardRows << rows.join(QStringLiteral(" | "));
        };
        hear();
        clickGridCell(grid, 2, 1); // S02
        clickGridCell(grid, 4, 0); // Z2 folds
        hear();
        clickGridCell(grid, 4, 0); // Z2 opens
        clickGridCell(grid, 2, 1); // S02 again: unticked
        clickGridCell(grid, 5, 1); // S04
        hear();
        press(w, "cmdCancel");
    });
    EXPECT_FALSE(fmStoreDisp::SelectStore());
    EXPECT_EQ(heardRows, QStringList({
                             "Z1 已展開 | S02 not checked | S01 not checked | Z2 已展開 | "
                             "S04 not checked",
                             "Z1 已展開 | S02 checked | S01 not checked | Z2 已收合 | "
                             "S04 not checked",
                             "Z1 已展開 | S02 not checked | S01 not checked | Z2 已展開 | "
                             "S04 checked",
                         }));
}

// What a screen reader hears of the focused row: the view tells it the current cell.
QString heardFocus(Grid* grid) {
    QAccessibleTableInterface* table = tableOf(grid);
    QAccessibleInterface* cell =
        table->cellAt(grid->currentGridRow() - grid->headerRows(), grid->currentGridCol());
    if (!cell)
        return QStringLiteral("(no current cell)");
    return heardCell(cell);
}

// By keyboard alone: the arrows go from row to row and the focused row is read with its
// tick; Space ticks and unticks a store and folds a zone, as a click does; Enter is 確定.
TEST_F(PickLists, SpaceTicksTheCurrentStoreAndTheFocusedRowSaysWhetherItIsTicked) {
    Grid target;
    target.setHeaderFormat(QStringLiteral("店代號"));
    QStringList heardRows;
    QString rows;
    onPickWindow([&](QWidget* w) {
        Grid* grid = storeList(w);
        grid->selectCell(1, 0); // Z1
        heardRows << heardFocus(grid);
        QTest::keyClick(grid, Qt::Key_Down); // S02
        heardRows << heardFocus(grid);
        QTest::keyClick(grid, Qt::Key_Space);
        heardRows << heardFocus(grid);
        QTest::keyClick(grid, Qt::Key_Down); // S01, ticked and unticked
        QTest::keyClick(grid, Qt::Key_Space);
        QTest::keyClick(grid, Qt::Key_Space);
        heardRows << heardFocus(grid);
        QTest::keyClick(grid, Qt::Key_Down); // Z2, folded by Space
        QTest::keyClick(grid, Qt::Key_Space);
        heardRows << heardFocus(grid);
        rows = rowsOf(grid);
        QTest::keyClick(grid, Qt::Key_Return);
    });
    ASSERT_TRUE(fmStoreDisp::SelectStoreToGrid(target));
    EXPECT_EQ(heardRows, QStringList({"Z1 已展開", "S02 not checked", "S02 checked",
                                      "S01 not checked", "Z2 已收合"}));
    EXPECT_EQ(rows, "Z1 Z1/S02* Z1/S01 Z2 Z2/S04");
    ASSERT_EQ(target.rows(), 2);
    EXPECT_EQ(target.cellText(1, 0), QStringLiteral("S02"));

    // One store asked for: Space and Enter both choose the current store, as a click does.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        SCOPED_TRACE(key);
        onPickWindow([&](QWidget* w) {
            Grid* grid = storeList(w);
            grid->selectCell(1, 0);
            QTest::keyClick(grid, Qt::Key_Down);
            QTest::keyClick(grid, Qt::Key_Down); // S01
            QTest::keyClick(grid, key);
        });
        ASSERT_TRUE(fmStoreDisp::SelectOneStore());
        EXPECT_EQ(fmStoreDisp::instance().StoreID(), QStringLiteral("S01"));
    }
}

TEST_F(PickLists, SelectAllTicksEveryStoreAndIsClearedAtTheNextOpening) {
    Grid target;
    target.setHeaderFormat(QStringLiteral("店代號"));
    onPickWindow([&](QWidget* w) {
        auto* all = w->findChild<QCheckBox*>("chkSelectStoreAll");
        EXPECT_TRUE(all->isVisible());
        clickBox(w);
        EXPECT_EQ(rowsOf(storeList(w)),
                  "Z1 Z1/S02* Z1/S01* Z2 Z2/S04*");
        clickBox(w);
        EXPECT_EQ(rowsOf(storeList(w)), "Z1 Z1/S02 Z1/S01 Z2 Z2/S04");
        clickBox(w);
        storeList(w)->selectCell(1, 0); // a zone row current: the ticked stores count
        press(w, "cmdOK");
    });
    ASSERT_TRUE(fmStoreDisp::SelectStoreToGrid(target));
    EXPECT_EQ(target.rows(), 4);
    EXPECT_EQ(target.cellText(3, 0), QStringLiteral("S04"));

    bool boxTicked = true;
    QString rows;
    onPickWindow([&](QWidget* w) {
        boxTicked = w->findChild<QCheckBox*>("chkSelectStoreAll")->isChecked();
        rows = rowsOf(storeList(w));
        press(w, "cmdCancel");
    });
    EXPECT_FALSE(fmStoreDisp::SelectStore());
    EXPECT_FALSE(boxTicked);
    EXPECT_EQ(rows, "Z1 Z1/S02 Z1/S01 Z2 Z2/S04");
}

TEST_F(PickLists, CancelCloseBoxAndEscAnswerNoEvenWithStoresTicked) {
    const std::function<void(QWidget*)> leaves[] = {
        [](QWidget* w) { press(w, "cmdCancel"); },
        [](QWidget* w) {
            // The mnemonic works in the active window; the button then shows itself pressed
            // for a moment before it acts.
            w->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(w));
            QTest::keyClick(w, Qt::Key_X, Qt::AltModifier);
            EXPECT_TRUE(QTest::qWaitFor([w] { return !w->isVisible(); }, 1000));
        },
        [](QWidget* w) { w->close(); },
        [](QWidget* w) { QTest::keyClick(storeList(w), Qt::Key_Escape); },
    };
    int n = 0;
    for (const auto& leave : leaves) {
        SCOPED_TRACE(n++);
        Grid target;
        target.setHeaderFormat(QStringLiteral("店代號"));
        target.appendRow(QStringLiteral("OLD"));
        onPickWindow([&](QWidget* w) {
            clickGridCell(storeList(w), 2, 1);
            clickBox(w);
            leave(w);
        });
        EXPECT_FALSE(fmStoreDisp::SelectStoreToGrid(target));
        EXPECT_EQ(target.rows(), 1);
        onPickWindow([&](QWidget* w) { leave(w); });
        EXPECT_FALSE(fmStoreDisp::SelectOneStore());
    }
}

TEST_F(PickLists, PickItemAnswersTheFirstColumnOfTheClickedRowNeverTheHeader) {
    const QString sql = QStringLiteral("select itemcode, itemname from menuitem order by rno");
    QString item = QStringLiteral("untouched");
    bool openAfterHeaderClick = false;
    QStringList captions;
    onPickWindow([&](QWidget* w) {
        Grid* list = w->findChild<Grid*>("fgCode");
        captions << w->windowTitle() << list->cellText(0, 0) << list->cellText(0, 1);
        screenshot(w, "frmCombo");
        clickGridCell(list, 0, 0);
        openAfterHeaderClick = w->isVisible();
        clickGridCell(list, 2, 1);
    });
    ASSERT_TRUE(frmCombo::PickItem(sql, item));
    EXPECT_TRUE(openAfterHeaderClick);
    EXPECT_EQ(item, QString()); // 綠茶 has no code: NULL reads as empty text
    EXPECT_EQ(captions, (QStringList{"選取項目輔助視窗", "代碼", "說明"}));

    // A header click alone and then "取消": no pick, the caller's text untouched.
    item = QStringLiteral("untouched");
    onPickWindow([&](QWidget* w) {
        Grid* list = w->findChild<Grid*>("fgCode");
        clickGridCell(list, 0, 1);
        press(w, "cmdCancel");
    });
    EXPECT_FALSE(frmCombo::PickItem(sql, item));
    EXPECT_EQ(item, QStringLiteral("untouched"));

    // One column: headed "代碼"; Esc leaves.
    int columns = 0;
    QString heading;
    onPickWindow([&](QWidget* w) {
        Grid* list = w->findChild<Grid*>("fgCode");
        columns = list->cols();
        heading = list->cellText(0, 0);
        QTest::keyClick(list, Qt::Key_Escape);
    });
    EXPECT_FALSE(frmCombo::PickItem(
        QStringLiteral("select distinct itemName from menuitem  order by itemname "), item));
    EXPECT_EQ(columns, 1);
    EXPECT_EQ(heading, QStringLiteral("代碼"));

    // Enter picks the current row; the two columns and their captions are back.
    onPickWindow([&](QWidget* w) {
        Grid* list = w->findChild<Grid*>("fgCode");
        list->selectCell(3, 0);
        QTest::keyClick(list, Qt::Key_Return);
    });
    ASSERT_TRUE(frmCombo::PickItem(sql, item));
    EXPECT_EQ(item, QStringLiteral("T03"));
}

TEST_F(PickLists, PageDownButtonReachesTheEndAndStartsAgain) {
    psql(kDb, "insert into menuitem (itemname, itemcode) "
              "select 'item' || n, 'C' || n from generate_series(1, 40) n;");
    QList<int> tops;
    onPickWindow([&](QWidget* w) {
        Grid* list = w->findChild<Grid*>("fgCode");
        for (int i = 0; i < 10; ++i) {
            tops << list->topVisibleRow();
            press(w, "cmdBottom");
        }
        press(w, "cmdCancel");
    });
    QString item;
    frmCombo::PickItem(QStringLiteral("select itemcode, itemname from menuitem order by rno"),
                       item);
    ASSERT_EQ(tops.size(), 10);
    EXPECT_EQ(tops[0], 1);
    EXPECT_EQ(tops[1], 8);
    EXPECT_GT(tops.indexOf(1, 1), 2) << "no way back to the start";
}

TEST_F(PickLists, FGLoadFillsTheGridAndReportsAFailingQueryWithItsText) {
    Grid grid;
    grid.setHeaderFormat(QStringLiteral("a|b"));
    grid.appendRow(QStringLiteral("old\trow"));
    EXPECT_TRUE(FGLoad(grid, QStringLiteral("select itemcode, itemname, rno from menuitem "
                                            "order by rno")));
    EXPECT_EQ(grid.rows(), 4);
    EXPECT_EQ(grid.cols(), 3);
    EXPECT_EQ(grid.cellText(2, 1), QStringLiteral("綠茶"));
    EXPECT_EQ(grid.currentGridRow(), 1);

    EXPECT_FALSE(FGLoad(grid, QStringLiteral("select itemcode from menuitem where 1 = 0")));
    EXPECT_EQ(grid.rows(), 1);

    // The operator reads in words that the list could not be read; the query goes to the
    // error log only.
    grid.appendRow(QStringLiteral("old"));
    QString told;
    onPickWindow([&](QWidget* w) {
        told = messageOf(w);
        w->close();
    });
    EXPECT_FALSE(FGLoad(grid, QStringLiteral("select nothing from nowhere")));
    EXPECT_TRUE(grid.updatesEnabled());
    EXPECT_EQ(told, QStringLiteral("無法讀取清單\n資料庫作業失敗,請看錯誤記錄檔"));
    EXPECT_TRUE(box.shown.isEmpty());
    const QString errors = fromCp950(readBytes(globals().ErrFile));
    EXPECT_TRUE(errors.contains(QStringLiteral("(FGLoad\npvSQL:select nothing from nowhere)")))
        << errors.toStdString();
}

TEST_F(PickLists, AStoreListWithoutConnectionIsEmptyAndSaysWhyInWords) {
    headOffice().close();
    QString told;
    int listed = -1;
    onPickWindow([&](QWidget* w) {
        told = messageOf(w);
        w->close();
        onPickWindow([&](QWidget* stores) {
            listed = storeList(stores)->rows();
            press(stores, "cmdOK");
            if (stores->isVisible())
                press(stores, "cmdCancel");
        });
    });
    EXPECT_FALSE(fmStoreDisp::SelectOneStore());
    EXPECT_EQ(told, QStringLiteral("無法讀取分店清單\n沒有連線到資料庫,請先啟動服務"));
    EXPECT_EQ(listed, 1);
    EXPECT_TRUE(box.shown.isEmpty());
    EXPECT_TRUE(fromCp950(readBytes(globals().ErrFile)).contains(QStringLiteral("(StoreDisp)")));
}

} // namespace
