#pragma once

struct TxnContext;

// The order, production and stock files. Each throws Failure when a query or a write fails.

// "PORQ": the store's order lines of order type "1" dated on the business date.
void writeStoreOrderFile(const TxnContext& ctx);
// "POKF": the PCQty quantities of the production report.
void writeProductionCountFile(const TxnContext& ctx);
// "POIS" and "PORT" in one pass: the ODqty and outqty quantities.
void writeIssueAndReturnFiles(const TxnContext& ctx);
// "POXC": the Tqty and Gqty quantities, a T and a G section.
void writeExchangeFile(const TxnContext& ctx);
// "POIO" (price types "2" and "3") and "POKW" (price type "1") of prodI.
void writeProductFiles(const TxnContext& ctx);
