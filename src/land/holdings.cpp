/*
 * Registers the TfPO window in the catalogue under Reg::PO.
 */
#include "land/holdings.h"

#include "framework/catalogue.h"
#include "land/po.h"
#include "land/registers.h"

void registerHoldingRegisters()
{
    registers::add<TfPO>(Reg::PO);
}
