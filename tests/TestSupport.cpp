#include "TestSupport.h"

#include "common/Globals.h"
#include "common/Paths.h"

#include <QFile>

ScratchFolder::ScratchFolder() {
    GlobalSettings& g = globals();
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

QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <memory>

void whenModal(const std::function<void(QWidget*)>& action, int timeoutMs) {
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [action, clock, poll, timeoutMs] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            action(modal);
            *poll = nullptr; // breaks the cycle poll -> lambda -> poll
            return;
        }
        if (clock->elapsed() < timeoutMs)
            QTimer::singleShot(20, *poll);
    };
    QTimer::singleShot(20, *poll);
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        if (condition())
            return true;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return condition();
}
