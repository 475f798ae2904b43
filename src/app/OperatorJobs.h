#pragma once

#include "app/HeadlessJob.h"

#include <QDate>
#include <QString>

// --reexport --date YYYY-MM-DD (--store ID | --all-stores) [--orders-only]: the button
// 重轉指定日期的資料 without the window. The pause check does not apply: the single-copy
// rule already keeps the service away.
class ReExportJob : public HeadlessJob {
  public:
    bool parse(const QStringList& args) override;
    void run(Service& service) override;

  private:
    QDate m_date;
    QString m_storeID; // empty: every store
    bool m_ordersOnly = false;
};

// --import-item-codes FILE: the button 匯入單品代碼 without the window.
class ImportItemCodesJob : public HeadlessJob {
  public:
    bool parse(const QStringList& args) override;
    void run(Service& service) override;

  private:
    QString m_file;
};
