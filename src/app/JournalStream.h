#pragma once

// True when standard output or standard error is the journal's stream: systemd names that
// stream in JOURNAL_STREAM ("device:inode"), which a process started from a service's shell
// may inherit while its output goes elsewhere, so the descriptors are compared with it.
bool outputGoesToJournal();
