#pragma once

#include <QString>

class Grid;

// Fills a grid from a query on the head-office connection; true when it returned a row.
// The grid keeps its header row; its columns become the query's columns. A failing query is
// recorded with its text in the error log; the operator reads in a box that the list could
// not be read, and why in the operator's words.
bool FGLoad(Grid& pFG, const QString& pvSQL);
