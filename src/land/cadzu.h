// Register 2: a bare grid browser with no statements, dialog or fragments.
#pragma once

#include "framework/childgrid.h"

class TfCadZU : public TfChildGrid {
    Q_OBJECT
public:
    explicit TfCadZU(QWidget* parent = nullptr) : TfChildGrid(parent)
    {
        setObjectName(QStringLiteral("fCadZU"));
        setWindowTitle(QStringLiteral("fCadZU"));
    }
};
