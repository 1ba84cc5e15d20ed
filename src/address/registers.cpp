#include "address/registers.h"

#include "address/adrsys.h"
#include "framework/catalogue.h"

void registerAddressRegisters()
{
    registers::add(13, [](QWidget* parent) -> TfChild* { return new TfAdrSys(parent); });
}
