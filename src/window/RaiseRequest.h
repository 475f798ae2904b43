#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;

// A second start of the window hands over to the copy that runs on the same program folder:
// it asks that window to come to the front and ends. The request travels over a local socket
// whose name follows the folder's single-copy lock.
QString raiseServerName(const QString& lockPath);

// Sends the request; false when no running window took it.
bool askRunningWindowToShow(const QString& serverName);

// The running window's side: show() runs for every request that arrives.
class RaiseListener : public QObject {
    Q_OBJECT
  public:
    RaiseListener(const QString& serverName, std::function<void()> show, QObject* parent = nullptr);
    bool isListening() const;

  private:
    QLocalServer* m_server;
    std::function<void()> m_show;
};
