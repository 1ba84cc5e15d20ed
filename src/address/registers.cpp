/*
 * Adds the address register TfAdrSys to the register catalogue under the id Reg::AdrSys.
 */
#include "address/registers.h"

#include "address/adrsys.h"
#include "framework/catalogue.h"

void registerAddressRegisters()
{
    registers::add<TfAdrSys>(Reg::AdrSys);
}
