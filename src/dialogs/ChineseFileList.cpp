/*
 * Puts an identity proxy over the file-system model of a dialog that Qt draws itself. The proxy
 * rewrites only the displayed text of the size, type and modified columns and leaves names and
 * other roles to the source. The dialog then sizes those three columns to their contents and grows
 * to at least 760 by 460.
 */
#include "dialogs/ChineseFileList.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>

namespace {

enum Column { Name, Size, Type, Modified };

// Whole KB rounded up, as the desktop's own file lists show sizes.
QString sizeText(qint64 bytes) {
    QLocale grouped = QLocale::c();
    grouped.setNumberOptions(QLocale::DefaultNumberOptions);
    // Adding 1023 rounds up: 1 byte gives 1 KB, 1024 gives 1 and 1025 gives 2. The C locale omits
    // group separators until its options are reset, so 1500000 bytes shows as "1,465 KB".
    return grouped.toString((bytes + 1023) / 1024) + QStringLiteral(" KB");
}

class ChineseFileModel : public QIdentityProxyModel {
  public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        // When the source is not a QFileSystemModel, every cell passes through unchanged.
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || index.column() == Name)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const bool folder = files->isDir(source);
        switch (index.column()) {
        case Size:
            return folder ? QString() : sizeText(files->size(source));
        case Type:
            if (!folder)
                return QIdentityProxyModel::data(index, role);
            // A root entry such as a drive gets its own word instead of the folder word.
            return files->fileInfo(source).isRoot() ? QStringLiteral("磁碟機")
                                                    : QStringLiteral("資料夾");
        case Modified:
            return files->lastModified(source).toString(QStringLiteral("yyyy/MM/dd HH:mm"));
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }
};

} // namespace

void showFilesInChinese(QFileDialog& dialog) {
    // Parented to the dialog, so the dialog deletes the proxy.
    dialog.setProxyModel(new ChineseFileModel(&dialog));
    // Size, type and date as wide as they are written, the name in the room that is left.
    if (auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView")))
        for (int column : {Size, Type, Modified})
            list->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    dialog.resize(dialog.sizeHint().expandedTo(QSize(760, 460)));
}
