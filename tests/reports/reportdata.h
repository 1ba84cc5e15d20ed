// The small known data set of the report tests: five plots in two
// districts with holdings registered and ended around 2024 (see
// reportdata.cpp for the list).
#pragma once

#include "fb/fb.h"

void insertReportDataSet(fb::Attachment& att, fb::Transaction& tr);
