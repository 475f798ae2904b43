#pragma once

#include "common/Packing.h"
#include "export/TxnContext.h"

#include <QList>
#include <QString>

// The store days whose ERP files are written but not yet packed. A day is recorded 'OK' in
// ERPLog only once every one of its files is inside its archive; a day whose files could
// not all be packed is recorded '轉檔錯誤' and its files stay for the next export, which
// writes them again. A crash before the record leaves the day waiting: the ERP side may get
// a day twice, never not at all.
//
// While a batch is open, the days that GenTxnFile writes wait in it, and it packs them with
// one adding call of the zip tool per archive: at finish(), at the end of its scope, or as
// soon as it holds kDaysPerBatch days. Without an open batch GenTxnFile packs and records its
// day at once.
//
// Every archive that a batch packs into lists the store days whose files it was given, before
// they go in (PackedWork): should the archive later be found damaged, before a pack or before
// the upload, those days are recorded '轉檔錯誤' and exported again by the next cycle. The
// batch keeps the seal of each archive it packed into, so that its next pack there reads only
// what that pack adds.
class TxnBatch {
  public:
    TxnBatch();
    ~TxnBatch();
    TxnBatch(const TxnBatch&) = delete;
    TxnBatch& operator=(const TxnBatch&) = delete;

    // The batch open now, or nullptr.
    static TxnBatch* open();

    // A written day; opDateText is the business date as the caller passed it.
    void add(const TxnContext& day, const QString& opDateText);
    // Whether a waiting day has the files that day would write (same folder, store number
    // and date): writing them again would lose the waiting day.
    bool holdsFilesOf(const TxnContext& day) const;
    // Packs the waiting days' files and records each day; true when every one was recorded
    // 'OK'.
    bool finish();
    // The days recorded 'OK' so far.
    int recorded() const { return m_recorded; }

    // The store days of one batch, at most. Each batch costs two calls of the zip tool per
    // archive (add, test) whatever it holds, most archives hold small files, and the tool
    // rewrites the night's archive at each call: few large batches. A crash loses the records
    // of at most that many days' work, which the next cycle exports again (their files were
    // not packed yet but for the batch in hand); the tool's command line stays within what
    // the system takes.
    static constexpr int kDaysPerBatch = 100;

  private:
    struct Day {
        TxnContext ctx;
        QString opDateText;
    };
    QList<Day> m_days;
    ArchiveSeals m_seals;
    int m_recorded = 0;
    TxnBatch* m_outer;
};

// Records a failed export of the store day in ERPLog ('轉檔錯誤') and counts it as work the
// run could not finish; false when the statement failed.
bool recordFailedExport(const QString& storeID, const QDateTime& opDate);

// The store days of a damaged archive's work list (the lines the batch lists for every
// archive it packs into) go back to be exported again: a day recorded 'OK' whose only copy
// was in that archive would otherwise be lost. False when a day could not be reset.
bool redoPackedDays(const QStringList& lines);
