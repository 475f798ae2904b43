#pragma once

#include <QString>
#include <functional>

struct JobOutcome;

// Shows how an operator's job ended: the status line's text, then the box, if any.
void showJobOutcome(const JobOutcome& outcome);

// Runs a job the operator started from the window. A failure that ends it is recorded under
// label in the error log only; the operator reads failed (what did not get done) and why in
// the operator's words, on the status line and in a box, never the program's own text.
void runOperatorJob(const QString& label, const QString& failed, const std::function<void()>& job);
