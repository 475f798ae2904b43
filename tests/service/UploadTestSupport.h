#pragma once

#include "QStringPrinter.h"

#include "service/FtpTimeouts.h"

#include <QByteArray>
#include <QString>
#include <ostream>

// Several test programs share the one FTP server: every file name carries the process id.
QString uniqueName(const QString& stem);

// Bytes that an ASCII-mode transfer would change: CR LF, lone LF and CR, NUL, Ctrl-Z.
QByteArray binaryContent();

// A port on 127.0.0.1 where nothing listens.
quint16 closedPort();

// Whether the text log or the error log holds secret anywhere.
bool logsHold(const QString& secret);

// Whether the text log ends with these messages, one line each.
bool textLogEndsWith(const QStringList& messages);

// Shortens the upload timeouts for one test and restores the program's values afterwards.
class ShortTimeouts {
  public:
    ShortTimeouts(int connectSeconds, int stallSeconds);
    ~ShortTimeouts();

  private:
    FtpTimeouts m_saved;
};
