// The address register: its catalogue number, and the function that adds it
// to the register catalogue.
#pragma once

#include "framework/catalogue.h"

namespace Reg {
inline constexpr RegisterId AdrSys{13}; // TfAdrSys, addresses
} // namespace Reg

void registerAddressRegisters();
