#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A fresh program folder for one test: the globals point their INI, LOG and ERR files into
// it, and they are reset when it goes away.
class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const;

  private:
    QTemporaryDir m_dir;
};

// A small file system of its own (tmpfs of sizeKiB) mounted on path while it lives, for
// tests of a full disk, or of a folder that cannot be written (readOnly: nothing can be
// written there, also by root); mounted() is false, with the reason in error(), where
// mounting is not allowed.
class SmallFileSystem {
  public:
    SmallFileSystem(const QString& path, int sizeKiB, bool readOnly = false);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool mounted() const { return m_mounted; }
    const QString& error() const { return m_error; }

  private:
    QString m_path;
    bool m_mounted = false;
    QString m_error;
};

QByteArray readBytes(const QString& path);
void writeBytes(const QString& path, const QByteArray& bytes);

#include <functional>

class QWidget;

// With KESTRUN_SCREENSHOTS set (a run under Xvfb), a picture of window as name.png in that
// folder.
void screenshot(QWidget* window, const char* name);

// Runs action on the next modal window as soon as it is shown (the window that a call such
// as ShowMsg or ShowInput2 is waiting on). Gives up after timeoutMs.
void whenModal(const std::function<void(QWidget*)>& action, int timeoutMs = 5000);
