#include "land/registers.h"

#include "connection/dm.h"
#include "framework/catalogue.h"
#include "land/books.h"
#include "land/cadkv.h"
#include "land/cadraion.h"
#include "land/cadzu.h"
#include "land/holdings.h"
#include "land/lookups.h"
#include "land/zu.h"
#include "land/zudetails.h"

namespace {

QString encumbrances(int plotId)
{
    TDM* dm = TDM::instance();
    return dm ? land::plotEncumbrancesText(*dm, plotId) : QString();
}

QString previousNumbers(int plotId)
{
    TDM* dm = TDM::instance();
    return dm ? land::plotPreviousNumbersText(*dm, plotId) : QString();
}

} // namespace

// One line per register: a plain register is its declaration; a register
// with hooks of its own is its class (and a summary function where its
// detail lists have one).
void registerLandRegisters()
{
    registers::add(kCadRaion);
    registers::add<TfCadKV>(Reg::CadKV);
    registers::add(kCadZU);
    registers::add<TfCN>(Reg::CN);
    registers::add<TfObrem>(Reg::Obrem, encumbrances);
    registers::add<TfPredCN>(Reg::PredCN, previousNumbers);
    registers::add<TfUg>(Reg::Ug);
    registers::add<TfZuParts>(Reg::ZuParts);
    registers::add<TfZuObrem>(Reg::ZuObrem, encumbrances);
    registers::add<TfZU>(Reg::ZU);
    registerHoldingRegisters();
}
