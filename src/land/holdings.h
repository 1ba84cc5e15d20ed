// Adds the rights holdings list (register 4) to the catalogue.
#pragma once

void registerHoldingRegisters();
