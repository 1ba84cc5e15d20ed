// The land registers: their catalogue numbers, and the function that adds
// them to the register catalogue.
#pragma once

#include "framework/catalogue.h"

// The catalogue is one set of numbers across the program's parts: land has
// 0, 1, 2, 4 and 14 to 20; subjects/registers.h and address/registers.h hold
// the others.
namespace Reg {
inline constexpr RegisterId CadRaion{0}; // TfCadRaion, districts
inline constexpr RegisterId CadKV{1};    // TfCadKV, quarters
inline constexpr RegisterId CadZU{2};    // TfCadZU, a bare grid browser
inline constexpr RegisterId PO{4};       // TfPO, rights holdings
inline constexpr RegisterId CN{14};      // TfCN, purposes
inline constexpr RegisterId Obrem{15};   // TfObrem, encumbrances book
inline constexpr RegisterId PredCN{16};  // TfPredCN, previous cadastral numbers of a plot
inline constexpr RegisterId Ug{17};      // TfUg, land types of a plot
inline constexpr RegisterId ZuParts{18}; // TfZuParts, parts of a plot
inline constexpr RegisterId ZuObrem{19}; // TfZuObrem, encumbrances of a plot
inline constexpr RegisterId ZU{20};      // TfZU, land plots
} // namespace Reg

void registerLandRegisters();
