#pragma once

// The system beep of the windows. beepCount() tells how many sounded in this run, which
// is how the timed windows can be checked without listening.
void Beep();
int beepCount();
