#include "window/RaiseRequest.h"
#include "WindowTestSupport.h"
#include "window/fmKestrun.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <future>
#include <gtest/gtest.h>

namespace {

QString serverName() {
    return QStringLiteral("kestrun-raise-test-") +
           QString::number(QCoreApplication::applicationPid());
}

// The second start asks from a process of its own; here a thread of its own stands in for
// it, so that the window's event loop can answer meanwhile.
bool askFromAnotherThread(const QString& name) {
    std::future<bool> asked =
        std::async(std::launch::async, [name] { return askRunningWindowToShow(name); });
    while (asked.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        QCoreApplication::processEvents();
    return asked.get();
}

TEST(RaiseRequest, ASecondStartBringsTheMinimisedWindowToTheFront) {
    ProgramFolder folder;
    fmKestrun window;
    window.showMinimized();
    QCoreApplication::processEvents();
    ASSERT_TRUE(window.isMinimized());
    RaiseListener listener(serverName(), [&window] { window.bringToFront(); });
    ASSERT_TRUE(listener.isListening());

    EXPECT_TRUE(askFromAnotherThread(serverName()));

    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), &window);
}

TEST(RaiseRequest, NobodyListeningIsNotADeliveredRequest) {
    EXPECT_FALSE(askRunningWindowToShow(serverName() + QStringLiteral("-none")));
}

} // namespace
