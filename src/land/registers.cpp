#include "land/registers.h"

#include "framework/catalogue.h"
#include "land/cadkv.h"
#include "land/cadraion.h"
#include "land/cadzu.h"
#include "land/holdings.h"

void registerLandRegisters()
{
    registers::add(0, [](QWidget* parent) -> TfChild* { return new TfCadRaion(parent); });
    registers::add(1, [](QWidget* parent) -> TfChild* { return new TfCadKV(parent); });
    registers::add(2, [](QWidget* parent) -> TfChild* { return new TfCadZU(parent); });
    registerHoldingRegisters();
}
