/*
 * Declares the cadastral districts book as data only; the generic grid browser builds its grid and
 * dialog from this definition.
 */
#include "land/cadraion.h"
#include "land/registers.h"

using namespace Qt::StringLiterals;
using namespace editors;

// Both written fields are required and both are shown as grid columns. The search bar is hidden.
const RegisterDef kCadRaion{
    .number = Reg::CadRaion,
    .objectName = u"fCadRaion"_s,
    .caption = u"Районы. Справочник"_s,
    .title = u"Кадастровые районы"_s,
    .help = u"Raions.htm"_s,
    .size = {500, 420},
    .hint = u"Список районов"_s,
    .table = u"CAD_RAION"_s,
    .select = u"select ID, CAD_OBL_ID, CADNUM, TEXTNAME from CAD_RAION"_s,
    .writes = {u"CADNUM"_s, u"TEXTNAME"_s}, // CAD_OBL_ID: the server's default
    .refresh = u"select ID, CAD_OBL_ID, CADNUM, TEXTNAME from CAD_RAION where ID = :ID"_s,
    .fields = {{u"CADNUM"_s, u"Кадастровый номер"_s, Required}, {u"TEXTNAME"_s, u"Наименование"_s, Required}},
    .columns = {{u"CADNUM"_s, 138, Qt::AlignCenter}, {u"TEXTNAME"_s, 304}},
    .hideSearch = true,
    .dialog = {u"fEditCadRaion"_s, u"Кадастровый район"_s, {340, 190},
               {mask(u"CADNUM"_s, u"!000"_s, u"dxDBMaskEdit1"_s, u"Кадастровый номер района"_s),
                text(u"TEXTNAME"_s, u"dxDBEdit1"_s, u"Наименование района"_s, 50)}},
};
