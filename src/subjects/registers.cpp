/*
 * Adds the subject and document registers to the register catalogue. The identity documents
 * register also gets a function that turns a subject id into its documents text.
 */
#include "subjects/registers.h"

#include "connection/dm.h"
#include "framework/catalogue.h"
#include "subjects/docs.h"
#include "subjects/lookups.h"
#include "subjects/subject.h"
#include "subjects/uddoc.h"

void registerSubjectRegisters()
{
    registers::add<TfSubject>(Reg::Subject);
    registers::add<TfPrUstDoc>(Reg::PrUstDoc);
    registers::add<TfPrUdDoc>(Reg::PrUdDoc);
    registers::add(kPrUstOrg);
    registers::add(kPrUstType);
    registers::add(kPrUdType);
    registers::add(kPrUdOrg);
    // With no data module instance the text is empty, so the caller gets a blank line instead of a
    // call through a null pointer.
    registers::add<TfUdDoc>(Reg::UdDoc, [](int subjectId) {
        TDM* dm = TDM::instance();
        return dm ? subjects::subjectDocumentsText(*dm, subjectId) : QString();
    });
    registers::add(kUdDocOrg);
}
