// Subjects and documents on a fresh database, with every register of the
// land and subjects parts in the catalogue.
#pragma once

#include "framework/childgrid.h"
#include "land/po_fixture.h"
#include "subjects/registers.h"

// Adds the subjects registers on top of the holdings fixture's database and catalogue, and gives
// tests helpers to open a register and read a grid column.
class SubjectsFixture : public HoldingsFixture {
protected:
    explicit SubjectsFixture(TestDatabase::Kind kind = TestDatabase::District) : HoldingsFixture(kind) {}
    void SetUp() override
    {
        // The base setup runs first, and only then are the subjects registers added to the
        // catalogue.
        HoldingsFixture::SetUp();
        registerSubjectRegisters();
    }
    template <class T>
    T* openRegister(RegisterId number)
    {
        // Opening a register must add exactly one child window, and the last child is taken to be
        // that window.
        const int before = childCount();
        registers::OpenRegister(number);
        EXPECT_EQ(childCount(), before + 1);
        return lastChild<T>();
    }
    static QStringList column(TfChildGrid* w, const QString& field)
    {
        QStringList l;
        // A closed dataset yields an empty list, not an error.
        if (!w->DATASET->isActive())
            return l;
        const int f = w->DATASET->fieldIndex(field);
        // Rows are read in grid order, each mapped to its dataset row through datasetRow.
        for (int r = 0; r < w->model->rowCount(); ++r)
            l << w->DATASET->displayText(w->model->datasetRow(r), f);
        return l;
    }
};
