#include "land/registers.h"

#include "framework/catalogue.h"
#include "land/books.h"
#include "land/cadkv.h"
#include "land/cadraion.h"
#include "land/cadzu.h"
#include "land/zu.h"
#include "land/zudetails.h"

void registerLandRegisters()
{
    registers::add(0, [](QWidget* parent) -> TfChild* { return new TfCadRaion(parent); });
    registers::add(1, [](QWidget* parent) -> TfChild* { return new TfCadKV(parent); });
    registers::add(2, [](QWidget* parent) -> TfChild* { return new TfCadZU(parent); });
    registers::add(14, [](QWidget* parent) -> TfChild* { return new TfCN(parent); });
    registers::add(15, [](QWidget* parent) -> TfChild* { return new TfObrem(parent); });
    registers::add(16, [](QWidget* parent) -> TfChild* { return new TfPredCN(parent); });
    registers::add(17, [](QWidget* parent) -> TfChild* { return new TfUg(parent); });
    registers::add(18, [](QWidget* parent) -> TfChild* { return new TfZuParts(parent); });
    registers::add(19, [](QWidget* parent) -> TfChild* { return new TfZuObrem(parent); });
    registers::add(20, [](QWidget* parent) -> TfChild* { return new TfZU(parent); });
}
