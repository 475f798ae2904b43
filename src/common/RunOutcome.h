#pragma once

// What a scheduler needs to know of a run: whether everything it was asked to do was done.
// Every job notes each piece of work that it could not finish (a store day not exported, a
// file not packed, an archive not sent, a menu file not imported); a headless run turns
// the count into its exit status.
void noteRunFailure();
int runFailures();
void resetRunFailures();

// An argument found wrong only once the run could look it up (a store that is not in the
// database): the run ends with the usage status 2.
void noteRunUsageError();
bool runUsageError();
