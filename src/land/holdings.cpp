#include "land/holdings.h"

#include "framework/catalogue.h"
#include "land/po.h"

void registerHoldingRegisters()
{
    registers::add<TfPO>(Reg::PO);
}
