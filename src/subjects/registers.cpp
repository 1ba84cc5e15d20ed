#include "subjects/registers.h"

#include "framework/catalogue.h"
#include "subjects/docs.h"
#include "subjects/subject.h"
#include "subjects/uddoc.h"

void registerSubjectRegisters()
{
    registers::add(3, [](QWidget* parent) -> TfChild* { return new TfSubject(parent); });
    registers::add(5, [](QWidget* parent) -> TfChild* { return new TfPrUstDoc(parent); });
    registers::add(6, [](QWidget* parent) -> TfChild* { return new TfPrUdDoc(parent); });
    registers::add(7, [](QWidget* parent) -> TfChild* { return new TfPrUstOrg(parent); });
    registers::add(8, [](QWidget* parent) -> TfChild* { return new TfPrUstType(parent); });
    registers::add(9, [](QWidget* parent) -> TfChild* { return new TfPrUdType(parent); });
    registers::add(10, [](QWidget* parent) -> TfChild* { return new TfPrUdOrg(parent); });
    registers::add(11, [](QWidget* parent) -> TfChild* { return new TfUdDoc(parent); });
    registers::add(12, [](QWidget* parent) -> TfChild* { return new TfUdDocOrg(parent); });
}
