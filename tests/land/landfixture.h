#pragma once

#include "framework/catalogue.h"
#include "framework/dbedits.h"
#include "framework/dialog.h"
#include "framework/guifixture.h"
#include "land/cadkv.h"
#include "land/cadraion.h"
#include "land/registers.h"

#include <QLabel>
#include <QMdiSubWindow>
#include <QTableView>
#include <QToolButton>

class LandFixture : public GuiFixture {
protected:
    explicit LandFixture(TestDatabase::Kind kind = TestDatabase::District) : GuiFixture(kind) {}
    void SetUp() override
    {
        GuiFixture::SetUp();
        registerLandRegisters();
    }
    void seedRaions()
    {
        exec({QStringLiteral("insert into CAD_RAION (CADNUM, TEXTNAME) values ('001', 'Алгинский')"),
              QStringLiteral("insert into CAD_RAION (CADNUM, TEXTNAME) values ('002', 'Байганинский')"),
              QStringLiteral("insert into CAD_RAION (CADNUM, TEXTNAME) values ('003', 'Иргизский')")});
    }
    int raionId(const QString& cadnum)
    {
        return scalar(QStringLiteral("select id from cad_raion where cadnum = '%1'").arg(cadnum));
    }
    template <class T>
    T* openRegister(int number)
    {
        const int before = int(host.area.subWindowList().size());
        registers::OpenRegister(number);
        const auto subs = host.area.subWindowList();
        EXPECT_EQ(int(subs.size()), before + 1);
        return subs.isEmpty() ? nullptr : qobject_cast<T*>(subs.last()->widget());
    }
};
