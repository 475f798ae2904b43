#pragma once

#include <QString>

class Grid;

// Fills a grid from a query on the head-office connection; true when it returned a row.
// The grid keeps its header row; its columns become the query's columns.
bool FGLoad(Grid& pFG, const QString& pvSQL);
