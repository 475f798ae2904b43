#include "dialogs/QtTranslations.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Qt draws this dialog itself wherever the platform has none of its own: its captions must be
// Chinese like the rest of the program.
TEST(QtTranslations, QtsOwnFolderDialogSpeaksTraditionalChinese) {
    ASSERT_TRUE(loadQtTranslations()) << "qtbase_zh_TW.qm not found";
    QFileDialog dialog(nullptr, QStringLiteral("選擇轉入檔案目錄"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    auto* lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    ASSERT_NE(lookIn, nullptr);
    EXPECT_FALSE(lookIn->text().contains(QStringLiteral("Look in")))
        << lookIn->text().toStdString();
}

} // namespace
