#pragma once

#include "app/HeadlessJob.h"

// --status [--json] [--max-age HOURS]: the morning report of what still waits and whether
// the night's cycle and upload ran, for people or, with --json, for a monitoring system. It
// changes no file, so it runs beside a running window or service.
class StatusJob : public HeadlessJob {
  public:
    bool parse(const QStringList& args) override;
    void run(Service&) override {}
    bool readsOnly() const override { return true; }
    int report() override;

  private:
    bool m_json = false;
    int m_maxAgeHours = 26;
};
