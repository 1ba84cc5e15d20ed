// Adds the address register to the register catalogue.
#pragma once

void registerAddressRegisters();
