// Adds the land registers to the register catalogue.
#pragma once

void registerLandRegisters();
