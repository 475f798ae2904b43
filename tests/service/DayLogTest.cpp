#include "ProgramHome.h"
#include "TestSupport.h"
#include "common/Paths.h"
#include "common/ServiceSettings.h"
#include "service/DayLog.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

TEST(DayLog, FileOfTheStoreAndDay) {
    ScratchFolder folder;
    ProgramHome home{folder.path()};
    const QString data = folder.file(QStringLiteral("data"));
    liveSettings().OrderDir = data;
    const QDate day(2024, 1, 5);
    const QString dayFolder = joinPath(joinPath(data, QStringLiteral("LOG")), QStringLiteral("20240105"));
    const QString programDay = joinPath(folder.path(), QStringLiteral("20240105"));

    // Without a LOG folder in the data folder: the program folder's day folder.
    EXPECT_EQ(dayLogFile(day, QStringLiteral("A001")),
              joinPath(programDay, QStringLiteral("A001_20240105.txt")));

    ASSERT_TRUE(QDir().mkpath(dayFolder));
    writeBytes(joinPath(dayFolder, QStringLiteral("a001_20240105.TXT")), QByteArray("log"));
    writeBytes(joinPath(dayFolder, QStringLiteral("B002_20240105.txt")), QByteArray("log"));
    const struct {
        const char* store;
        QString file;
    } cases[] = {
        {"B002", joinPath(dayFolder, QStringLiteral("B002_20240105.txt"))},
        // The exact name is missing: the same name in other letters is taken.
        {"A001", joinPath(dayFolder, QStringLiteral("a001_20240105.TXT"))},
        {"C003", joinPath(dayFolder, QStringLiteral("C003_20240105.txt"))},
        // Wildcards match nothing but themselves.
        {"*", joinPath(dayFolder, QStringLiteral("*_20240105.txt"))},
        // Nothing outside the day folder.
        {"../B002", QString()},
        {"x/B002", QString()},
        {"x\\B002", QString()},
        {"..", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.store);
        EXPECT_EQ(dayLogFile(day, QString::fromUtf8(c.store)), c.file);
    }
    liveSettings() = ServiceSettings();
}

} // namespace
