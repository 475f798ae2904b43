/*
 * Declares the lookups of the local computer and user names.
 */
#pragma once

#include <QString>

QString LocalComputerName();
QString LocalUserName();
