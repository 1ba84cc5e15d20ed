#include "land/registers.h"

#include "framework/catalogue.h"
#include "land/cadkv.h"
#include "land/cadraion.h"
#include "land/cadzu.h"
#include "land/holdings.h"

// One line per register: a plain register is its declaration; a register
// with hooks of its own is its class (and a summary function where its
// detail lists have one, e.g.
//   registers::add(kZuObrem, [](int plotId) { return TDM::instance()->PlotEncumbrancesText(plotId); });).
void registerLandRegisters()
{
    registers::add(kCadRaion);
    registers::add<TfCadKV>(Reg::CadKV);
    registers::add(kCadZU);
    registerHoldingRegisters();
}
