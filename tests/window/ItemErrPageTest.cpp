/*
 * Tests the missing-item page on the singleton ItemErrList, whose rows the page's grid shows below
 * a header row. The fixture seeds two items, one with a code and one without, and works in a
 * scratch program home so saved files land there. answerKeypad answers the keypad the set-code
 * button opens, typing typed and confirming or cancelling. The alive flag keeps an answer that
 * never fires from touching a finished fixture. The tests press buttons with a current row, or
 * with none, and compare the grid rows, the keypad titles and the saved file.
 */
#include "window/ItemErrPage.h"
#include "ProgramHome.h"
#include "TestSupport.h"
#include "common/Cp950.h"
#include "common/Globals.h"
#include "items/ItemErrList.h"

#include "dialogs/Grid.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class ItemErrPageTest : public ::testing::Test {
  protected:
    // Seeded before each test; the grid is looked up once and reused by every helper.
    void SetUp() override {
        ItemErrList::instance().setRows({{QStringLiteral("雞腿飯"), QString()},
                                         {QStringLiteral("排骨飯"), QStringLiteral("B2")}});
        grid = page.findChild<Grid*>(QStringLiteral("fgItemErr"));
        ASSERT_NE(grid, nullptr);
    }
    // The operator's answer on the alphanumeric keypad, when it comes up.
    void answerKeypad() {
        // Each call registers one answer for the next modal window. It clears the display before
        // typing, so the keypad's starting text does not matter.
        whenModal([this, alive = alive](QWidget* pad) {
            // A keypad that never came up leaves this waiting into later tests: it must not
            // touch a fixture that is gone; the later test answers for itself.
            if (!*alive)
                return;
            titles.append(pad->windowTitle());
            auto* display = pad->findChild<QLineEdit*>(QStringLiteral("txtDisp"));
            display->clear();
            QTest::keyClicks(display, typed);
            // confirm chooses between accepting the typed code and leaving the keypad without it.
            QTest::mouseClick(pad->findChild<QPushButton*>(confirm ? QStringLiteral("cmdEnter")
                                                                   : QStringLiteral("cmdExit")),
                              Qt::LeftButton);
        });
    }
    // The list is a singleton shared by all tests, so it is emptied here to keep one test's items
    // out of the next.
    void TearDown() override {
        *alive = false;
        ItemErrList::instance().clear();
    }

    void press(const char* name) {
        auto* button = page.findChild<QPushButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QStringList gridRows() const {
        QStringList rows;
        // Row 0 is the header, so the header text comes first in the result.
        for (int r = 0; r < grid->rows(); ++r)
            rows.append(grid->cellText(r, 0) + u'|' + grid->cellText(r, 1));
        return rows;
    }

    // Members are built in this order: the folder, then the program home inside it, then the page,
    // so the page's files resolve to the scratch folder.
    ScratchFolder folder;
    ProgramHome home{folder.path()};
    ItemErrPage page;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    Grid* grid = nullptr;
    QStringList titles;
    bool confirm = true;
    QString typed;
};

TEST_F(ItemErrPageTest, GridShowsTheListBelowItsHeaderRow) {
    EXPECT_EQ(gridRows(), QStringList({QStringLiteral("產品名稱|代碼"), QStringLiteral("雞腿飯|"),
                                       QStringLiteral("排骨飯|B2")}));
    // An item added to the list appears at the end of the grid without the page being rebuilt.
    ItemErrList::instance().addMissing(QStringLiteral("珍珠奶茶"));
    EXPECT_EQ(gridRows().last(), QStringLiteral("珍珠奶茶|"));
}

struct ButtonCase {
    const char* button;
    int row;
    bool confirm;
    const char* typed;
    QStringList expected;
};

TEST_F(ItemErrPageTest, ButtonsActOnTheCurrentRow) {
    const QString header = QStringLiteral("產品名稱|代碼");
    const ButtonCase cases[] = {
        {"cmdSetItemCode", 1, true, "A123", {header, "雞腿飯|A123", "排骨飯|B2"}},
        {"cmdSetItemCode", 2, true, "", {header, "雞腿飯|", "排骨飯|"}},
        {"cmdSetItemCode", 2, false, "X", {header, "雞腿飯|", "排骨飯|B2"}},
        {"cmdClearItemCode", 2, true, "", {header, "雞腿飯|", "排骨飯|"}},
        {"cmdRemoveItemCode", 1, true, "", {header, "排骨飯|B2"}},
        // Without a current data row nothing happens.
        {"cmdSetItemCode", 0, true, "Z", {header, "雞腿飯|", "排骨飯|B2"}},
        {"cmdRemoveItemCode", 0, true, "", {header, "雞腿飯|", "排骨飯|B2"}},
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " row " + std::to_string(c.row));
        // Restored before each case, so every case starts from the same two rows.
        ItemErrList::instance().setRows({{QStringLiteral("雞腿飯"), QString()},
                                         {QStringLiteral("排骨飯"), QStringLiteral("B2")}});
        if (c.row > 0)
            grid->selectCell(c.row, 0);
        else
            grid->setCurrentCell(-1, -1);
        confirm = c.confirm;
        typed = QString::fromUtf8(c.typed);
        // Answered whenever it comes up, so that a keypad shown by mistake is counted.
        if (std::string(c.button) == "cmdSetItemCode")
            answerKeypad();
        press(c.button);
        EXPECT_EQ(gridRows(), c.expected);
    }
    // Shown without a title of the caller's, and not at all without a current row.
    EXPECT_EQ(titles, QStringList(3, QStringLiteral("英文數字輸入視窗")));
}

// With no rows, no button opens the keypad or saves. No item file and no error-log entry appear.
TEST_F(ItemErrPageTest, EmptyListIgnoresEveryButton) {
    ItemErrList::instance().clear();
    grid->setCurrentCell(-1, -1);
    answerKeypad();
    for (const char* name : {"cmdSetItemCode", "cmdClearItemCode", "cmdRemoveItemCode", "cmdSave"})
        press(name);
    EXPECT_EQ(gridRows(), QStringList({QStringLiteral("產品名稱|代碼")}));
    EXPECT_TRUE(titles.isEmpty());
    EXPECT_FALSE(QFile::exists(itemErrFile()));
    EXPECT_FALSE(QFile::exists(globals().ErrFile));
}

// The saved file is CP950 text with a header line and one comma-separated line per item, each
// ending in CR LF; it includes the code set through the keypad.
TEST_F(ItemErrPageTest, SaveWritesTheEditedList) {
    grid->selectCell(1, 0);
    typed = QStringLiteral("A1");
    answerKeypad();
    press("cmdSetItemCode");
    press("cmdSave");
    EXPECT_EQ(readBytes(itemErrFile()),
              toCp950(QStringLiteral("品名,代碼\r\n雞腿飯,A1\r\n排骨飯,B2\r\n")));
}

} // namespace
