#pragma once

#include "app/HeadlessJob.h"

#include <QDate>
#include <QStringList>

// "--invoices --from YYYY-MM-DD --to YYYY-MM-DD --stores ID[,ID...]": the invoice export of
// the page 發票資料轉出, its status-line messages and closing message printed one per line.
class InvoiceJob : public HeadlessJob {
  public:
    bool parse(const QStringList& args) override;
    void run(Service& service) override;

  private:
    QDate m_from;
    QDate m_to;
    QStringList m_stores;
};
