#pragma once

#include "db/Recordset.h"

struct TxnContext;

// The order, production and stock files, each from rows read before any file is written
// (so that the day's item names can be asked together). The reads throw Failure when a query
// fails, the writers when a write or an item-code query fails.

// The store's order lines of order type "1" dated on the business date, and "PORQ" of them.
Recordset readStoreOrders(const TxnContext& ctx);
void writeStoreOrderFile(const TxnContext& ctx, Recordset orders);
// The store's rows of the head office's production report, and "POKF" of their PCQty.
Recordset readProductionCounts(const TxnContext& ctx);
void writeProductionCountFile(const TxnContext& ctx, Recordset counts);
// The day's production report on the store, read once for the three files below.
Recordset readProductionReport(const TxnContext& ctx);
// "POIS" and "PORT" in one pass: the ODqty and outqty quantities of report's rows.
void writeIssueAndReturnFiles(const TxnContext& ctx, Recordset report);
// "POXC": the Tqty and Gqty quantities of report's rows, a T and a G section.
void writeExchangeFile(const TxnContext& ctx, const Recordset& report);
// The day's product rows of price types "2", "3" and "1" (prodI), and "POIO" (the first
// two) and "POKW" (the third) of them.
Recordset readProducts(const TxnContext& ctx);
void writeProductFiles(const TxnContext& ctx, const Recordset& products);
