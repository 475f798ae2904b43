#pragma once

#include <QString>
#include <QStringList>

class Service;

// One job of a run without the window. The run reads the job's own arguments first (a
// usage error ends the run with status 2 before anything starts), then starts the service
// as the button does and hands it to the job. The job notes every piece of work it could
// not finish with noteRunFailure(); the run's exit status follows from that count.
class HeadlessJob {
  public:
    virtual ~HeadlessJob() = default;
    // The arguments after the job's option; false when one is missing or malformed.
    virtual bool parse(const QStringList& args) = 0;
    virtual void run(Service& service) = 0;
    // A job that only reads runs instead without the single-copy lock and without the
    // service, and gives the exit status itself.
    virtual bool readsOnly() const { return false; }
    virtual int report() { return 0; }
};
