// Adds the subject and document registers (3, 5 to 12) to the catalogue.
#pragma once

void registerSubjectRegisters();
