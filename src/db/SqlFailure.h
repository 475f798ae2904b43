#pragma once

#include "common/Failure.h"

class QSqlError;

// The program's failure for an error of the database driver: the driver's native error
// number (the first one when several came back) and the server's text; the operator reads
// only that the database refused and where the reason is.
Failure sqlFailure(const QSqlError& error);
