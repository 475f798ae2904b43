/*
 * Test fixtures and file helpers. ScratchFolder resets the global settings and points the INI, LOG
 * and ERR files into its temporary folder, then resets them again when destroyed. SmallFileSystem
 * mounts a tmpfs with the mount command and unmounts it only if that worked. whenModal polls the
 * event loop every 20 ms for a visible modal window.
 */
#include "TestSupport.h"

#include "common/Globals.h"
#include "common/Paths.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QWidget>
#include <memory>

ScratchFolder::ScratchFolder() {
    GlobalSettings& g = globals();
    // Resetting first keeps settings left by an earlier test from leaking into this one.
    g = GlobalSettings();
    g.IniFile = file(QStringLiteral("kestrun.INI"));
    g.LogFile = file(QStringLiteral("kestrun.LOG"));
    g.ErrFile = file(QStringLiteral("kestrun.ERR"));
    g.Calendar = QStringLiteral("YYYY/MM/DD");
    g.DateSep = QStringLiteral("/");
}

ScratchFolder::~ScratchFolder() {
    globals() = GlobalSettings();
}

QString ScratchFolder::file(const QString& name) const {
    return joinPath(m_dir.path(), name);
}

SmallFileSystem::SmallFileSystem(const QString& path, int sizeKiB, bool readOnly) : m_path(path) {
    QProcess mount;
    mount.start(
        QStringLiteral("mount"),
        {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
         QStringLiteral("size=%1k").arg(sizeKiB) + (readOnly ? QStringLiteral(",ro") : QString()),
         QStringLiteral("kestrun-test"), path});
    // Counts as mounted only if mount ends within 10 s, exits normally and returns 0; otherwise
    // its stderr becomes the error text.
    m_mounted = mount.waitForFinished(10000) && mount.exitStatus() == QProcess::NormalExit &&
                mount.exitCode() == 0;
    if (!m_mounted)
        m_error = QStringLiteral("cannot mount a small tmpfs here: ") +
                  QString::fromLocal8Bit(mount.readAllStandardError());
}

SmallFileSystem::~SmallFileSystem() {
    if (m_mounted)
        QProcess::execute(QStringLiteral("umount"), {m_path});
}

QByteArray readBytes(const QString& path) {
    QFile f(path);
    // A missing or unreadable file gives an empty array, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // If the file cannot be opened, nothing is written and nothing is reported.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

void screenshot(QWidget* window, const char* name) {
    const QString folder = qEnvironmentVariable("KESTRUN_SCREENSHOTS");
    if (!folder.isEmpty())
        window->grab().save(folder + QLatin1Char('/') + QLatin1String(name) +
                            QStringLiteral(".png"));
}

void whenModal(const std::function<void(QWidget*)>& action, int timeoutMs) {
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    // The lambda captures poll itself, so the function outlives each single-shot timer that
    // re-arms it.
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [action, clock, poll, timeoutMs] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            action(modal);
            *poll = nullptr; // breaks the cycle poll -> lambda -> poll
            return;
        }
        // Past timeoutMs it stops rescheduling and action never runs; the default 5000 ms allows
        // about 250 polls.
        if (clock->elapsed() < timeoutMs)
            QTimer::singleShot(20, *poll);
    };
    QTimer::singleShot(20, *poll);
}
