/*
 * Tests the item-error page's grid and buttons against the shared ItemErrList instance. SetUp
 * seeds two rows and finds the grid named fgItemErr. It also replaces the page's code prompt with
 * a lambda that records each header and either refuses or hands back `typed`. Tests pick a current
 * cell, click buttons by object name and compare the grid read back as "name|code" strings.
 * TearDown empties the list.
 */
#include "app/ItemErrPage.h"
#include "ProgramHome.h"
#include "TestSupport.h"
#include "common/Cp950.h"
#include "common/Globals.h"
#include "items/ItemErrList.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class ItemErrPageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ItemErrList::instance().setRows({{QStringLiteral("雞腿飯"), QString()},
                                         {QStringLiteral("排骨飯"), QStringLiteral("B2")}});
        grid = page.findChild<QTableWidget*>(QStringLiteral("fgItemErr"));
        ASSERT_NE(grid, nullptr);
        // Returning false acts as a cancel and leaves `text` untouched; returning true puts
        // `typed` into it, so each case chooses between cancel, a code and an empty entry.
        page.setCodeInput([this](QString& text, const QString& header) {
            headers.append(header);
            if (!confirm)
                return false;
            text = typed;
            return true;
        });
    }
    // The list is one instance for the whole process, so without this one test's rows would show
    // up in the next test's grid.
    void TearDown() override { ItemErrList::instance().clear(); }

    void press(const char* name) {
        auto* button = page.findChild<QPushButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Row 0 is the header row, so the first entry is always the column titles; each entry joins
    // columns 0 and 1, for example "排骨飯|B2".
    QStringList gridRows() const {
        QStringList rows;
        for (int r = 0; r < grid->rowCount(); ++r)
            rows.append(grid->item(r, 0)->text() + u'|' + grid->item(r, 1)->text());
        return rows;
    }

    ScratchFolder folder;
    ProgramHome home{folder.path()};
    ItemErrPage page;
    QTableWidget* grid = nullptr;
    QStringList headers;
    bool confirm = true;
    QString typed;
};

TEST_F(ItemErrPageTest, GridShowsTheListBelowItsHeaderRow) {
    EXPECT_EQ(gridRows(), QStringList({QStringLiteral("產品名稱|代碼"), QStringLiteral("雞腿飯|"),
                                       QStringLiteral("排骨飯|B2")}));
    // Added after the page was built, the row still appears, so the grid follows changes to the
    // list.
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
        // The header row is no data row: nothing happens.
        {"cmdSetItemCode", 0, true, "Z", {header, "雞腿飯|", "排骨飯|B2"}},
        {"cmdRemoveItemCode", 0, true, "", {header, "雞腿飯|", "排骨飯|B2"}},
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " row " + std::to_string(c.row));
        // Each case starts again from the same two rows, so no case depends on the ones before it.
        ItemErrList::instance().setRows({{QStringLiteral("雞腿飯"), QString()},
                                         {QStringLiteral("排骨飯"), QStringLiteral("B2")}});
        grid->setCurrentCell(c.row, 0);
        confirm = c.confirm;
        typed = QString::fromUtf8(c.typed);
        press(c.button);
        EXPECT_EQ(gridRows(), c.expected);
    }
    // At least one prompt was shown with an empty header.
    EXPECT_TRUE(headers.contains(QString()));
    EXPECT_EQ(headers.size(), 3); // the keypad is not shown for the header row
}

TEST_F(ItemErrPageTest, EmptyListIgnoresEveryButton) {
    ItemErrList::instance().clear();
    grid->setCurrentCell(0, 0);
    // cmdSave is pressed too, so an empty list also writes no item file and no error log.
    for (const char* name : {"cmdSetItemCode", "cmdClearItemCode", "cmdRemoveItemCode", "cmdSave"})
        press(name);
    EXPECT_EQ(gridRows(), QStringList({QStringLiteral("產品名稱|代碼")}));
    EXPECT_TRUE(headers.isEmpty());
    EXPECT_FALSE(QFile::exists(itemErrFile()));
    EXPECT_FALSE(QFile::exists(globals().ErrFile));
}

TEST_F(ItemErrPageTest, SaveWritesTheEditedList) {
    grid->setCurrentCell(1, 0);
    typed = QStringLiteral("A1");
    press("cmdSetItemCode");
    press("cmdSave");
    // The file uses CP950 with CRLF line ends and its own "品名,代碼" header, not the grid's titles;
    // row 1 was 雞腿飯, which now carries A1.
    EXPECT_EQ(readBytes(itemErrFile()),
              toCp950(QStringLiteral("品名,代碼\r\n雞腿飯,A1\r\n排骨飯,B2\r\n")));
}

} // namespace
