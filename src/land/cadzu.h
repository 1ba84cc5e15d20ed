// Register 2: a bare grid browser with no statements, dialog or fragments.
#pragma once

#include "framework/registerdef.h"
#include "land/registers.h"

inline const RegisterDef kCadZU{
    .number = Reg::CadZU,
    .objectName = QStringLiteral("fCadZU"),
    .caption = QStringLiteral("fCadZU"),
};
