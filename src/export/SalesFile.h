#pragma once

struct TxnContext;

// The sales file ("TX"): one header per check of the business date, its item lines and its
// discount line. Runs on the store connection; a failing query or write throws Failure.
void writeSalesFile(const TxnContext& ctx);
