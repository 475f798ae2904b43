#pragma once

class SalesDay;
struct TxnContext;

// The sales file ("TX"): one header per check of the business date, its item lines and its
// discount line, from the day's rows; the item codes are looked up on the store connection.
// A failing query or write throws Failure.
void writeSalesFile(const TxnContext& ctx, SalesDay& day);
