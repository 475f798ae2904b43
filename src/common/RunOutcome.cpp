/*
 * Keeps the run's failure count and usage-error flag in function-local statics shared across the
 * process; resetRunFailures clears both before a new run.
 */
#include "common/RunOutcome.h"

namespace {

int& failures() {
    static int count = 0;
    return count;
}

bool& usageErrorSeen() {
    static bool seen = false;
    return seen;
}

} // namespace

void noteRunFailure() {
    ++failures();
}

int runFailures() {
    return failures();
}

void resetRunFailures() {
    failures() = 0;
    usageErrorSeen() = false;
}

void noteRunUsageError() {
    usageErrorSeen() = true;
}

bool runUsageError() {
    return usageErrorSeen();
}
