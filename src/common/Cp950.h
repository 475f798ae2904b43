#pragma once

#include <QByteArray>
#include <QString>

// The files the program writes and the INI file are code page 950 (Big5) text.
// A character that code page 950 cannot hold is written as "?".
QByteArray toCp950(const QString& text);
QString fromCp950(const QByteArray& bytes);

// toCp950 with one converter kept for many texts, for a writer of many lines.
class Cp950Encoder {
  public:
    Cp950Encoder();
    ~Cp950Encoder();
    Cp950Encoder(const Cp950Encoder&) = delete;
    Cp950Encoder& operator=(const Cp950Encoder&) = delete;

    QByteArray encode(const QString& text);

  private:
    void* m_converter = nullptr; // the platform's converter; none where it needs none
};
