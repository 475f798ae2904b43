/*
 * Checks that the translation loaded by loadQtTranslations turns the captions of Qt's own file
 * dialog into Traditional Chinese, and that showFilesInChinese makes the dialog's file list show
 * sizes, types and dates in the program's form. Both tests ask for the non-native dialog so that
 * Qt's widgets and models exist and can be inspected through findChild and the proxy model.
 */
#include "dialogs/QtTranslations.h"
#include "TestSupport.h"
#include "dialogs/ChineseFileList.h"

#include <QAbstractProxyModel>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Qt draws this dialog itself wherever the platform has none of its own: its captions must be
// Chinese like the rest of the program.
TEST(QtTranslations, QtsOwnFolderDialogSpeaksTraditionalChinese) {
    ASSERT_TRUE(loadQtTranslations()) << "qtbase_zh_TW.qm not found";
    QFileDialog dialog(nullptr, QStringLiteral("選擇轉入檔案目錄"));
    // Without this option the platform's dialog may be used, and the button box and lookInLabel
    // looked up below would not exist.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    auto* lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    ASSERT_NE(lookIn, nullptr);
    // The label is tested only for not holding the English caption, so any translated wording
    // passes.
    EXPECT_FALSE(lookIn->text().contains(QStringLiteral("Look in")))
        << lookIn->text().toStdString();
}

// The file list of Qt's own dialog: sizes, types and dates in the operator's words, not Qt's
// "80 bytes", "Folder" and "CSV document".
TEST(QtTranslations, TheFileListOfQtsOwnDialogSpeaksTraditionalChinese) {
    ASSERT_TRUE(loadQtTranslations());
    ScratchFolder folder;
    // A folder, a small file and a larger file give one row of each kind checked below.
    QDir().mkpath(folder.file(QStringLiteral("舊檔")));
    writeBytes(folder.file(QStringLiteral("單品代碼.csv")), QByteArray(80, 'x'));
    writeBytes(folder.file(QStringLiteral("大檔.csv")), QByteArray(5000, 'x'));
    QFileDialog dialog(nullptr, QStringLiteral("匯入單品代碼"), folder.path(),
                       QStringLiteral("單品資料(*.csv)"));
    dialog.setObjectName(QStringLiteral("dlgFile"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    showFilesInChinese(dialog);
    // The dialog's proxy model sits over a QFileSystemModel, whose directoryLoaded signal tells
    // when the folder's rows are ready.
    auto* files = qobject_cast<QFileSystemModel*>(dialog.proxyModel()->sourceModel());
    ASSERT_NE(files, nullptr);
    QSignalSpy loaded(files, &QFileSystemModel::directoryLoaded);
    dialog.show();
    // Loading may already finish while the dialog shows, so a signal already counted is enough;
    // otherwise the spy waits up to five seconds.
    ASSERT_TRUE(loaded.count() > 0 || loaded.wait(5000));
    const QModelIndex root = dialog.proxyModel()->mapFromSource(files->index(folder.path()));
    QMap<QString, QStringList> rows;
    // QFileSystemModel's columns are name, size, type and date; the name becomes the map key, so
    // the checks do not depend on the order of the rows.
    for (int r = 0; r < dialog.proxyModel()->rowCount(root); ++r) {
        QStringList cells;
        for (int c = 0; c < 4; ++c)
            cells << dialog.proxyModel()->index(r, c, root).data().toString();
        rows.insert(cells.takeFirst(), cells);
    }
    ASSERT_EQ(rows.size(), 3) << QStringList(rows.keys()).join(u' ').toStdString();
    const QRegularExpression date(QStringLiteral("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d$"));
    // A folder has an empty size cell.
    EXPECT_EQ(rows[QStringLiteral("舊檔")].mid(0, 2),
              QStringList({QString(), QStringLiteral("資料夾")}));
    // Expected sizes are whole kilobytes rounded up: 80 bytes gives 1 KB, and 5000 bytes, about
    // 4.9 KB, gives 5 KB.
    EXPECT_EQ(rows[QStringLiteral("單品代碼.csv")].mid(0, 2),
              QStringList({QStringLiteral("1 KB"), QStringLiteral("CSV 文件")}));
    EXPECT_EQ(rows[QStringLiteral("大檔.csv")].value(0), QStringLiteral("5 KB"));
    for (const QStringList& cells : rows)
        EXPECT_TRUE(date.match(cells.value(2)).hasMatch()) << cells.value(2).toStdString();
    screenshot(&dialog, "dlgFile");
}

} // namespace
