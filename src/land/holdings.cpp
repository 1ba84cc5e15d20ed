#include "land/holdings.h"

#include "framework/catalogue.h"
#include "land/po.h"

void registerHoldingRegisters()
{
    registers::add(4, [](QWidget* parent) -> TfChild* { return new TfPO(parent); });
}
