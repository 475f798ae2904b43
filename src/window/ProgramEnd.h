#pragma once

class QLockFile;

// The end of the program when its window closes, at once. From the main event loop the loop
// ends and sub_Main returns as usual. From inside work that lets events run on its way (a
// cycle, an upload, a menu import), which a window event cannot unwind, the process ends
// right here after the single-copy lock is released: that work records nothing before it
// is safely done, so the next cycle does again whatever was cut short.
void endProgram();

// The lock that endProgram releases before it ends the process itself (not owned; nullptr
// once sub_Main no longer holds it).
void setSingleCopyLock(QLockFile* lock);
