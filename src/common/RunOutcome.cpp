#include "common/RunOutcome.h"

namespace {

int& failures() {
    static int count = 0;
    return count;
}

} // namespace

void noteRunFailure() { ++failures(); }

int runFailures() { return failures(); }

void resetRunFailures() { failures() = 0; }
