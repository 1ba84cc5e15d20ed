// Register 0: the cadastral districts book, a plain register.
#pragma once

#include "framework/childgrid.h"
#include "framework/registerdef.h"

extern const RegisterDef kCadRaion;

// The districts book is the grid browser built from kCadRaion
// (TfChildGrid(kCadRaion), what the catalogue creates); the name is kept for
// casts of the catalogue's windows.
using TfCadRaion = TfChildGrid;
