/*
 * Checks whether a dataset is open and non-empty, and whether any record has SEC equal to 1. The
 * second check moves the cursor as it searches.
 */
#include "checks.h"

#include "dataset.h"

namespace dovrek {

bool TableUygunmu(const Dataset &ds) { return ds.active() && ds.recordCount() > 0; }

bool GonderilecekVarmi(Dataset &ds)
{
    if (!TableUygunmu(ds))
        return false;
    Field &sec = ds.fieldByName(QStringLiteral("SEC"));
    for (ds.first(); !ds.eof(); ds.next())
        if (sec.asInteger() == 1)
            return true;
    return false;
}

} // namespace dovrek
