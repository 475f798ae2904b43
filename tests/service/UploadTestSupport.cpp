/*
 * Helpers for the upload tests, built on the program's globals and ftpTimeouts. They make
 * per-process file names and content that a text-mode transfer would alter, find a local port with
 * no listener, and search the text and error logs. ShortTimeouts saves the timeouts when it is
 * built and writes them back when it is destroyed.
 */
#include "UploadTestSupport.h"

#include "TestSupport.h"
#include "common/Cp950.h"
#include "common/Globals.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>
#include <QTcpServer>

QString uniqueName(const QString& stem) {
    return stem + QLatin1Char('-') + QString::number(QCoreApplication::applicationPid()) +
           QStringLiteral(".zip");
}

QByteArray binaryContent() {
    QByteArray bytes;
    for (int i = 0; i < 300000; ++i)
        bytes.append(char(i % 256));
    // The length 10 covers the nine written bytes plus the literal's terminating NUL; a plain
    // char* constructor would stop at the embedded NUL and drop it and "end".
    return bytes + QByteArray("\r\n\n\r\x1a\0end", 10);
}

quint16 closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    // The port is chosen by the system for probe; probe's server closes when it goes out of scope,
    // so nothing listens there once the value is returned.
    return probe.serverPort();
}

bool logsHold(const QString& secret) {
    const QByteArray bytes = secret.toUtf8();
    return readBytes(globals().LogFile).contains(bytes) ||
           readBytes(globals().ErrFile).contains(bytes);
}

bool textLogEndsWith(const QStringList& messages) {
    // The first message must start the log or follow a CR LF, so a longer line that merely ends
    // with it does not match.
    QString pattern = QStringLiteral("(^|\r\n)");
    for (const QString& message : messages)
        pattern += QStringLiteral("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d => ") +
                   QRegularExpression::escape(message) + QStringLiteral("\r\n");
    // \z anchors the last CR LF to the very end of the log, so a message written after the
    // expected ones makes the match fail.
    const QRegularExpression lines(pattern + QStringLiteral("\\z"));
    return lines.match(fromCp950(readBytes(globals().LogFile))).hasMatch();
}

ShortTimeouts::ShortTimeouts(int connectSeconds, int stallSeconds) : m_saved(ftpTimeouts()) {
    ftpTimeouts().connectSeconds = connectSeconds;
    ftpTimeouts().stallSeconds = stallSeconds;
}

ShortTimeouts::~ShortTimeouts() {
    ftpTimeouts() = m_saved;
}
