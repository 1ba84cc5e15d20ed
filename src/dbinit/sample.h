// Sample contents for new cadastre databases: a small believable demo set and
// a large deterministic synthetic set for measurements.
#pragma once

#include "dbinit/dbinit.h"
#include "fb/fb.h"

#include <QString>

#include <functional>

namespace dbinit {

// Inserts a small believable data set into a database whose schema and
// reference data are in place: two cadastral districts per district office
// (a main database gets the sets of districts 2 and 3), quarters, an address
// tree, purposes, encumbrances, document books, about twenty subjects with
// identity documents, title and certifying documents, about thirty plots per
// office with parts, land-type areas, encumbrances, previous numbers and
// rights holdings (some annulled). Commits its own transaction. Throws fb::Error.
void insertDemoData(fb::Attachment& att, const Options& options);

// Inserts options.syntheticPlots plots with land-type areas, encumbrances,
// previous numbers, about as many subjects with identity documents, title and
// certifying documents, addresses and holdings. Deterministic (fixed seed):
// the same options give the same rows. The plots are generated inside the
// server, a batch of 20,000 by one execution of one prepared block; the
// tables' triggers make keys, stamps, full numbers and addresses as for a
// clerk's rows, except the change log's, which are off for the fill (the
// rows are nobody's changes); the plain indexes of the filled tables are
// off during the fill and rebuilt after it. Commits each batch and reports
// progress through progress (may be empty). Throws fb::Error.
void insertSyntheticData(fb::Attachment& att, const Options& options,
                         const std::function<void(const QString&)>& progress);

} // namespace dbinit
