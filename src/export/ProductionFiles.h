#pragma once

#include "db/Recordset.h"

struct TxnContext;

// The order, production and stock files. Each throws Failure when a query or a write fails.

// "PORQ": the store's order lines of order type "1" dated on the business date.
void writeStoreOrderFile(const TxnContext& ctx);
// "POKF": the PCQty quantities of the production report.
void writeProductionCountFile(const TxnContext& ctx);
// The day's production report on the store, read once for the three files below.
Recordset readProductionReport(const TxnContext& ctx);
// "POIS" and "PORT" in one pass: the ODqty and outqty quantities of report's rows.
void writeIssueAndReturnFiles(const TxnContext& ctx, Recordset report);
// "POXC": the Tqty and Gqty quantities of report's rows, a T and a G section.
void writeExchangeFile(const TxnContext& ctx, const Recordset& report);
// "POIO" (price types "2" and "3") and "POKW" (price type "1") of prodI.
void writeProductFiles(const TxnContext& ctx);
