/*
 * Shows how a job ended: the status text, then a message box, each only when its text is
 * non-empty; runOperatorJob shows this only when trapFailure returns false.
 */
#include "dialogs/OperatorJob.h"

#include "common/Failure.h"
#include "common/JobOutcome.h"
#include "common/OperatorLog.h"
#include "dialogs/frmSure.h"

void showJobOutcome(const JobOutcome& outcome) {
    if (!outcome.status.isEmpty())
        DispElaMsg(outcome.status);
    if (!outcome.box.isEmpty())
        frmSure::SHOWMSG(outcome.box, outcome.boxTitle, QStringLiteral("N"));
}

void runOperatorJob(const QString& label, const QString& failed, const std::function<void()>& job) {
    QString words;
    if (!trapFailure(label, Record::Log, job, &words))
        showJobOutcome(failedJob(failed, words));
}
