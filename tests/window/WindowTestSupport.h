#pragma once

#include "TestSupport.h"

#include <QByteArray>

// A scratch program folder for the window: KESTRUN_HOME points at it and the per-user
// settings store lives inside it, so no test touches the real user's settings.
class ProgramFolder : public ScratchFolder {
  public:
    ProgramFolder();
    ~ProgramFolder();

  private:
    QByteArray m_oldHome;
};

// The names of the keys of an INI file's section "Param", in file order.
QStringList iniKeys(const QString& iniFile);
