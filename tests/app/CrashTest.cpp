#include "ProgramRun.h"
#include "PgTestServer.h"
#include "ProgramHome.h"
#include "TestSupport.h"
#include "common/Cp950.h"
#include "common/Globals.h"
#include "common/Ini.h"

#include <QDir>
#include <QDirIterator>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

namespace {

// A small generated chain in "CNTR" and store databases of their own names.
constexpr int kStores = 3;
const QString kCntr = QStringLiteral("CNTR");

// The type folders of the store days' files and the prefix of their names.
const struct {
    const char* type;
    const char* prefix;
} kDayFiles[] = {{"SA", "TX"},   {"IS", "POIS"}, {"RT", "PORT"}, {"XC", "POXC"},
                 {"RQ", "PORQ"}, {"KF", "POKF"}, {"KW", "POKW"}, {"IO", "POIO"}};

// What the zip tool of the program folder does: the real tool behind a script that counts
// the calls that add files; it can kill the program (SIGKILL) just before or just after call n,
// refuse to pack (while it still answers), or fail whatever it is asked. When it adds files
// ("a -tzip -bso0 -bsp0 ARCHIVE FILE...") it can also say it did while it leaves an empty or
// a half-cut archive, or spoils what the real tool made (Lies), or hangs with a helper of its
// own running.
enum class Tool {
    Real,
    KillBefore,
    KillAfter,
    RefusesToPack,
    Broken,
    EmptyArchive,
    HalfArchive,
    Lies,
    Hangs
};

// How a lying tool spoils the archive the real tool made, then exits 0 (Tool::Lies): shell
// lines run with the tool's arguments ("$OUT" the archive it writes, "$6" the first file added).
const struct {
    const char* name;
    const char* spoil;
} kLies[] = {
    {"local header's CRC changed", "spoil lcrc \"$OUT\""},
    {"local header's name changed", "spoil lname \"$OUT\""},
    {"end record's entries on this disk set to 0", "spoil count \"$OUT\""},
    {"an extra entry", "echo extra > \"$OUT.extra.txt\"; \"$REAL\" a -tzip -bso0 -bsp0 \"$OUT\" "
                       "\"$OUT.extra.txt\" >/dev/null; rm -f \"$OUT.extra.txt\""},
    {"a second copy of an entry with other content", "spoil duplicate \"$OUT\""},
    {"an entry missing",
     "\"$REAL\" d -tzip -bso0 -bsp0 \"$OUT\" \"$(basename \"$6\")\" >/dev/null"},
    {"cut short", "spoil cut \"$OUT\""},
    {"one byte of data flipped", "spoil flip \"$OUT\""},
};

// The spoiling of kLies that needs more than the tool: "spoil MODE ARCHIVE".
const char* const kSpoil = R"(spoil() {
/usr/bin/python3 - "$2" "$1" <<'PY'
import struct, sys, zipfile, warnings
path, mode = sys.argv[1], sys.argv[2]
b = bytearray(open(path, 'rb').read())
end = b.rfind(b'PK\x05\x06')
directory = struct.unpack('<I', b[end + 16:end + 20])[0]
if mode == 'lcrc':
    b[14] ^= 0xFF
elif mode == 'lname':
    b[30] ^= 0x01
elif mode == 'count':
    struct.pack_into('<H', b, end + 8, 0)
elif mode == 'cut':
    b = b[:len(b) * 2 // 3]
elif mode == 'flip':
    b[directory - 3] ^= 0xFF
if mode == 'duplicate':
    warnings.simplefilter('ignore')
    with zipfile.ZipFile(path, 'a') as z:
        z.writestr(z.namelist()[0], b'other content')
else:
    open(path, 'wb').write(b)
PY
}
)";

// Every file of every archive under data: "TYPE/name" -> the contents, one per archive that
// holds the name.
using Archived = QHash<QString, QList<QByteArray>>;

class CrashTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!pgAvailable() || systemZipTool().isEmpty())
            return;
        s_loadError = loadChain({QString::number(kStores), QStringLiteral("2"), QStringLiteral("4"),
                                 QStringLiteral("--seed"), QStringLiteral("3"),
                                 QStringLiteral("--prefix"), QStringLiteral("KCRASH")});
        s_loaded = s_loadError.isEmpty();
    }

    void SetUp() override {
        if (!pgAvailable())
            GTEST_SKIP() << pgUnavailableReason().toStdString();
        if (systemZipTool().isEmpty())
            GTEST_SKIP() << "7za is not installed";
        ASSERT_TRUE(s_loaded) << s_loadError.toStdString();
        pointIniAtPg();
        data = folder.file(QStringLiteral("data"));
        WriteIni(globals().IniFile, QStringLiteral("Param"), QStringLiteral("OrderDir"), data);
        if (s_reference.isEmpty())
            makeReference();
    }

    // The chain as loaded: no export log, no order marked sent, an empty data folder.
    void resetChain() {
        psql(kCntr, QStringLiteral("drop table if exists erplog; "
                                   "alter table po_h drop column if exists sendflag, "
                                   "drop column if exists sendtime"));
        QDir(data).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(data));
        QFile::remove(callCounter());
    }

    QString callCounter() const { return folder.file(QStringLiteral("7za-calls")); }

    QString helperPids() const { return folder.file(QStringLiteral("7za-helpers")); }

    void useTool(Tool tool, int n = 0, const char* lie = "") {
        // Only the calls that add files count; the tool's check, test and listing are 0.
        QString body =
            QStringLiteral(
                "n=0\n[ \"$1\" = a ] && { n=$(( $(cat '%1' 2>/dev/null || echo 0) + 1 )); "
                "echo $n > '%1'; }\n")
                .arg(callCounter());
        const QString call = QString::number(n);
        switch (tool) {
        case Tool::Real:
            body += QStringLiteral("exec \"$REAL\" \"$@\"\n");
            break;
        case Tool::KillBefore:
            body += QStringLiteral("[ $n -eq ") + call +
                    QStringLiteral(" ] && { kill -KILL $PPID; exit 2; }\n"
                                   "exec \"$REAL\" \"$@\"\n");
            break;
        case Tool::KillAfter:
            body += QStringLiteral("\"$REAL\" \"$@\"\ncode=$?\n[ $n -eq ") + call +
                    QStringLiteral(" ] && kill -KILL $PPID\nexit $code\n");
            break;
        case Tool::RefusesToPack:
            body += QStringLiteral("[ \"$1\" = a ] && exit 2\nexec \"$REAL\" \"$@\"\n");
            break;
        case Tool::Broken:
            body += QStringLiteral("exit 2\n");
            break;
        case Tool::EmptyArchive:
            body += QStringLiteral("[ \"$1\" = a ] && { : > \"$OUT\"; exit 0; }\n"
                                   "exec \"$REAL\" \"$@\"\n");
            break;
        case Tool::HalfArchive:
            body +=
                QStringLiteral("[ \"$1\" = a ] && { \"$REAL\" \"$@\" || exit; "
                               "truncate -s $(( $(stat -c %s \"$OUT\") / 2 )) \"$OUT\"; exit 0; }\n"
                               "exec \"$REAL\" \"$@\"\n");
            break;
        case Tool::Lies:
            body += QString::fromUtf8(kSpoil) +
                    QStringLiteral("[ \"$1\" = a ] && { \"$REAL\" \"$@\" || exit; %1; exit 0; }\n"
                                   "exec \"$REAL\" \"$@\"\n")
                        .arg(QString::fromUtf8(lie));
            break;
        case Tool::Hangs:
            body += QStringLiteral("[ \"$1\" = a ] && { sleep 600 & echo $! >> '%1'; wait; }\n"
                                   "exec \"$REAL\" \"$@\"\n")
                        .arg(helperPids());
            break;
        }
        writeZipToolScript(folder.path(), body);
    }

    ProgramRun cycle(const QString& program = qEnvironmentVariable("KESTRUN_EXE")) {
        return runProgram(folder.path(), {QStringLiteral("--cycle")}, program);
    }
    int toolCalls() const { return readBytes(callCounter()).trimmed().toInt(); }

    Archived archived() const {
        Archived found;
        QDirIterator it(data, {QStringLiteral("*.zip")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString archive = it.next();
            const QString type = QFileInfo(archive).dir().dirName();
            QTemporaryDir out;
            QProcess x;
            x.start(systemZipTool(), {QStringLiteral("x"), QStringLiteral("-y"),
                                      QStringLiteral("-o") + out.path(), archive});
            x.waitForFinished(60000);
            EXPECT_EQ(x.exitCode(), 0) << archive.toStdString();
            for (const QString& name : QDir(out.path()).entryList(QDir::Files))
                found[type + u'/' + name].append(readBytes(out.path() + u'/' + name));
        }
        return found;
    }

    // The order numbers of the header records in the order archives.
    static QSet<QString> archivedOrders(const Archived& files) {
        QSet<QString> orders;
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            if (!it.key().startsWith(QStringLiteral("OR/")))
                continue;
            for (const QByteArray& bytes : it.value())
                for (const QString& line : fromCp950(bytes).split(QStringLiteral("\r\n")))
                    if (line.startsWith(QStringLiteral("H||")))
                        orders.insert(line.split(QStringLiteral("||")).value(2));
        }
        return orders;
    }

    static QSet<QString> ordersMarkedSent() {
        const QString rows = psqlRows(
            kCntr, QStringLiteral("select orderno from po_h where sendtime is not null"));
        const QStringList list = rows.split(u'\n', Qt::SkipEmptyParts);
        return QSet<QString>(list.cbegin(), list.cend());
    }

    static QStringList storeDaysNot(const QString& remark) {
        return psqlRows(kCntr, QStringLiteral("select storeid || ' ' || opdate || ' ' || "
                                              "coalesce(remark, '') from erplog "
                                              "where storeid <> '總部測試' "
                                              "and coalesce(remark, '') <> '%1' order by 1")
                                   .arg(remark))
            .split(u'\n', Qt::SkipEmptyParts);
    }

    QStringList textFilesLeft() const {
        return QDir(data).entryList({QStringLiteral("*.txt")}, QDir::Files);
    }

    // Files under data whose names match the patterns, as "TYPE/name".
    QStringList filesUnderData(const QStringList& patterns) const {
        QStringList found;
        QDirIterator it(data, patterns, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            found.append(QFileInfo(path).dir().dirName() + u'/' + QFileInfo(path).fileName());
        }
        return found;
    }
    QStringList partFiles() const {
        return filesUnderData({QStringLiteral("*.part"), QStringLiteral("*.part.tmp")});
    }

    // Whatever is recorded is packed: every store day 'OK' has every file of a clean
    // export, byte for byte, in an archive, and every order marked sent is in an order
    // archive.
    void expectRecordedWorkPacked(const Archived& files) const {
        const QStringList okDays = psqlRows(
            kCntr, QStringLiteral("select coalesce(x.dscp, s.compno) || to_char(e.opdate, "
                                  "'YYMMDD') from erplog e join store s on s.storeid = e.storeid "
                                  "left join xxcode x on x.codetype = 'StoreNo' and x.code = "
                                  "e.storeid where e.remark = 'OK'"))
                                       .split(u'\n', Qt::SkipEmptyParts);
        for (const QString& day : okDays) {
            for (const auto& f : kDayFiles) {
                const QString key = QLatin1String(f.type) + u'/' + QLatin1String(f.prefix) + day +
                                    QStringLiteral("01.txt");
                if (s_reference.contains(key)) {
                    EXPECT_TRUE(files.value(key).contains(s_reference.value(key)))
                        << "recorded 'OK' but not in an archive: " << key.toStdString();
                }
            }
        }
        const QSet<QString> inArchives = archivedOrders(files);
        for (const QString& order : ordersMarkedSent())
            EXPECT_TRUE(inArchives.contains(order))
                << "marked sent but not in an order archive: " << order.toStdString();
    }

    // Everything of the chain exported, packed and recorded, nothing left over.
    void expectEverythingDone(const ProgramRun& run) const {
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(storeDaysNot(QStringLiteral("OK")), QStringList());
        EXPECT_EQ(textFilesLeft(), QStringList());
        const Archived files = archived();
        for (auto it = s_reference.cbegin(); it != s_reference.cend(); ++it)
            EXPECT_TRUE(files.value(it.key()).contains(it.value())) << it.key().toStdString();
        EXPECT_EQ(ordersMarkedSent(), s_referenceOrders);
        expectRecordedWorkPacked(files);
    }

    // A clean cycle with the real tool: the files it packs are what every store day holds.
    void makeReference() {
        resetChain();
        useTool(Tool::Real);
        const ProgramRun run = cycle();
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const Archived files = archived();
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            if (!it.key().startsWith(QStringLiteral("OR/")))
                s_reference.insert(it.key(), it.value().value(0));
        }
        s_referenceOrders = ordersMarkedSent();
        s_referenceCalls = toolCalls();
        ASSERT_EQ(textFilesLeft(), QStringList());
        // The chain gives every kind of file and some orders to send.
        for (const auto& f : kDayFiles)
            ASSERT_FALSE(QDir(data + u'/' + QLatin1String(f.type)).isEmpty()) << f.type;
        ASSERT_FALSE(s_referenceOrders.isEmpty());
    }

    ScratchFolder folder;
    ProgramHome home{folder.path()};
    QString data;

    static inline bool s_loaded = false;
    static inline QString s_loadError;
    static inline QHash<QString, QByteArray> s_reference;
    static inline QSet<QString> s_referenceOrders;
    static inline int s_referenceCalls = 0;
};

TEST_F(CrashTest, AProgramKilledAroundAnyZipCallLeavesNothingRecordedUnpacked) {
    // A clean cycle adds files once per archive of the store days, then once for the order
    // files; killed just after an adding call, the program dies before the archive is checked;
    // killed just before the next one, between the checked pack and its record.
    ASSERT_GE(s_referenceCalls, 2);
    for (const Tool kill : {Tool::KillBefore, Tool::KillAfter}) {
        for (int n = 1; n <= s_referenceCalls; ++n) {
            SCOPED_TRACE(QStringLiteral("killed %1 zip call %2")
                             .arg(kill == Tool::KillBefore ? QStringLiteral("before")
                                                           : QStringLiteral("after"))
                             .arg(n)
                             .toStdString());
            resetChain();
            useTool(kill, n);
            const ProgramRun killed = cycle();
            ASSERT_EQ(killed.exitCode, -1) << "the program was not killed";
            expectRecordedWorkPacked(archived());
            // Killed before it checked the tool's work: the work copy is left behind.
            if (kill == Tool::KillAfter)
                EXPECT_FALSE(partFiles().isEmpty());

            useTool(Tool::Real);
            expectEverythingDone(cycle());
            EXPECT_EQ(partFiles(), QStringList());
        }
    }
}

// What a record says is there is on the disk before the record: every archive is synced
// before it is renamed into place, after the list of its store days, and every file the cycle
// renames into the program folder has its folder synced before the next store day is recorded
// 'OK' or the orders are committed as sent. Read from the system calls of a cycle (strace).
TEST_F(CrashTest, WhatARecordReliesOnIsOnTheDiskFirst) {
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty())
        GTEST_SKIP() << "strace is not installed";
    resetChain();
    useTool(Tool::Real);
    const QString trace = folder.file(QStringLiteral("trace"));
    const ProgramRun run = runProgram(
        folder.path(),
        {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-y"), QStringLiteral("-s"),
         QStringLiteral("300"), QStringLiteral("-e"),
         QStringLiteral("trace=execve,fsync,fdatasync,rename,renameat,renameat2,linkat,sendto"),
         QStringLiteral("-o"), trace, qEnvironmentVariable("KESTRUN_EXE"), QStringLiteral("--cycle")},
        strace);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    // The calls of the program itself (not of the zip tool it starts), in order: a file put
    // in place, a sync, a record.
    struct Call {
        enum { Placed, Synced, Record } kind;
        QString path;
        QString from; // of a rename
    };
    QList<Call> calls;
    const QRegularExpression line(QStringLiteral("^(\\d+) +(\\w+)\\((.*)\\) += \\d+$"));
    const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\""));
    const QRegularExpression fdPath(QStringLiteral("^\\d+<([^>]*)>"));
    QSet<QString> tools;
    for (const QString& text : QString::fromUtf8(readBytes(trace)).split(u'\n')) {
        const QRegularExpressionMatch m = line.match(text);
        if (!m.hasMatch() || tools.contains(m.captured(1)))
            continue;
        const QString name = m.captured(2);
        const QString args = m.captured(3);
        QStringList paths;
        for (auto it = quoted.globalMatch(args); it.hasNext();)
            paths.append(it.next().captured(1));
        if (name == QStringLiteral("execve")) {
            if (paths.value(0) != qEnvironmentVariable("KESTRUN_EXE"))
                tools.insert(m.captured(1));
        } else if (name == QStringLiteral("sendto")) {
            if (args.contains(QStringLiteral("Remark = 'OK'")) ||
                args.contains(QStringLiteral("COMMIT")))
                calls.append({Call::Record, {}, {}});
        } else if (name.startsWith(QStringLiteral("rename")) && paths.size() == 2) {
            calls.append({Call::Placed, paths.at(1), paths.at(0)});
        } else if (name == QStringLiteral("linkat") && paths.size() == 2) {
            calls.append({Call::Placed, paths.at(1), {}});
        } else if (name.endsWith(QStringLiteral("sync"))) {
            calls.append({Call::Synced, fdPath.match(args).captured(1), {}});
        }
    }
    const auto syncedBefore = [&](qsizetype at, const QString& path) {
        for (qsizetype i = at - 1; i >= 0; --i) {
            if (calls.at(i).kind == Call::Synced && calls.at(i).path == path)
                return true;
        }
        return false;
    };
    int archives = 0;
    int records = 0;
    for (qsizetype i = 0; i < calls.size(); ++i) {
        const Call& call = calls.at(i);
        records += call.kind == Call::Record ? 1 : 0;
        // Qt keeps the per-user setting under "settings" by its own rules.
        if (call.kind != Call::Placed || !call.path.startsWith(folder.path()) ||
            call.path.startsWith(folder.file(QStringLiteral("settings"))))
            continue;
        // A temporary name that a rename puts in place next.
        if (i + 1 < calls.size() && calls.at(i + 1).from == call.path)
            continue;
        SCOPED_TRACE(call.path.toStdString());
        const QFileInfo placed(call.path);
        if (placed.suffix() == QStringLiteral("zip")) {
            ++archives;
            EXPECT_TRUE(syncedBefore(i, call.from));
            const QString list = placed.absolutePath() + QStringLiteral("/days/") +
                                 placed.fileName() + QStringLiteral(".txt");
            if (QFileInfo::exists(list)) {
                EXPECT_TRUE(syncedBefore(i, list));
            }
        }
        bool folderSynced = false;
        for (qsizetype j = i + 1; j < calls.size() && calls.at(j).kind != Call::Record; ++j)
            folderSynced = folderSynced || (calls.at(j).kind == Call::Synced &&
                                            calls.at(j).path == placed.absolutePath());
        EXPECT_TRUE(folderSynced);
    }
    EXPECT_GE(archives, int(std::size(kDayFiles)) + 1);
    EXPECT_GE(records, kStores * 2);
}

TEST_F(CrashTest, AZipToolThatFailsExportsNothingUntilItWorksAgain) {
    struct Case {
        QString name;
        Tool tool;
        bool toolThere;
        const char* said; // in the operator log, once; empty when the tool answers the check
        bool spoiled;     // leaves a spoiled archive, kept aside as ".bad"
        const char* lie = "";
    };
    QList<Case> cases = {
        {QStringLiteral("missing"), Tool::Real, false, "沒找到壓縮工具程式:", false},
        {QStringLiteral("broken"), Tool::Broken, true, "壓縮工具程式無法執行:", false},
        {QStringLiteral("refuses to pack"), Tool::RefusesToPack, true, "", false},
        {QStringLiteral("leaves an empty archive"), Tool::EmptyArchive, true, "", true},
        {QStringLiteral("cuts the archive in half"), Tool::HalfArchive, true, "", true},
        {QStringLiteral("never returns"), Tool::Hangs, true, "", false},
    };
    for (const auto& lie : kLies)
        cases.append({QStringLiteral("exits 0 after: ") + QString::fromUtf8(lie.name), Tool::Lies,
                      true, "", true, lie.spoil});
    // A hanging call is killed after this long and counts as a failed pack.
    WriteIni(globals().IniFile, QStringLiteral("Param"), QStringLiteral("ZipTimeout"),
             QStringLiteral("2"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        resetChain();
        QFile::remove(helperPids());
        useTool(c.tool, 0, c.lie);
        // Neither in the program folder nor beside the executable.
        QString program = qEnvironmentVariable("KESTRUN_EXE");
        if (!c.toolThere) {
            QFile::remove(folder.file(QStringLiteral("7za")));
            program = programWithoutZipTool(folder.path());
            ASSERT_FALSE(program.isEmpty());
        }
        QFile::remove(globals().ErrFile);

        const ProgramRun failed = cycle(program);
        EXPECT_EQ(failed.exitCode, 3) << failed.err.toStdString();
        EXPECT_EQ(!filesUnderData({QStringLiteral("*.bad")}).isEmpty(), c.spoiled);
        EXPECT_EQ(partFiles(), QStringList());
        // A tool killed at its time-out leaves none of its helpers running.
        for (const QByteArray& pid : readBytes(helperPids()).split('\n')) {
            const QByteArray stat = readBytes(QStringLiteral("/proc/%1/stat").arg(pid));
            const bool running = !pid.isEmpty() && !stat.isEmpty() && !stat.contains(") Z ");
            EXPECT_FALSE(running) << pid.data();
            if (running)
                ::kill(pid.toInt(), SIGKILL);
        }
        EXPECT_TRUE(psqlRows(kCntr, QStringLiteral("select storeid from erplog "
                                                   "where remark = 'OK'"))
                        .isEmpty());
        EXPECT_EQ(ordersMarkedSent(), QSet<QString>());
        // Nothing the upload would send; a spoiled archive is kept aside as ".bad".
        QDirIterator zips(data, {QStringLiteral("*.zip")}, QDir::Files,
                          QDirIterator::Subdirectories);
        EXPECT_FALSE(zips.hasNext()) << zips.next().toStdString();
        const QString said = QString::fromUtf8(c.said);
        if (said.isEmpty()) {
            // Each store day tried and failed; its files wait to be written again.
            EXPECT_EQ(storeDaysNot(QStringLiteral("轉檔錯誤")), QStringList());
        } else {
            EXPECT_EQ(failed.out.count(QStringLiteral("\t系統\t") + said), 1) << failed.out.toStdString();
            EXPECT_EQ(fromCp950(readBytes(globals().ErrFile)).count(QStringLiteral("(zipToolReady)")),
                      1);
            EXPECT_EQ(textFilesLeft(), QStringList());
            EXPECT_EQ(psqlRows(kCntr, QStringLiteral("select count(*) from erplog "
                                                     "where storeid <> '總部測試' "
                                                     "and remark = ''")),
                      QString::number(kStores * 2));
        }

        useTool(Tool::Real);
        expectEverythingDone(cycle());
    }
}

} // namespace
