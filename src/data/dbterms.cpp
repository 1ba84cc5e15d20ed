/*
 * Fixed tables give database object names their readable Russian terms. Each table name gets two
 * texts, and each unique constraint gets a message that names columns in braces. Each foreign key
 * gets the label of the item it refers to. Each column gets a label either for one table or for
 * any table. Every lookup scans its array linearly and compares names without regard to case. It
 * returns a pointer into a static array that lives for the whole program, or nullptr when nothing
 * matches.
 */
#include "data/dbterms.h"

#include <iterator>

namespace data::terms {
namespace {

// Each entry pairs a table name with two texts: a capitalised singular and a lower-case plural.
// tableCount and tableAt walk the entries in this order.
const Table kTables[] = {
    {"PARAMS", "Параметр базы данных", "параметры базы данных"},
    {"CAD_OBL", "Область", "области"},
    {"KZ_MAIN", "Категория земель", "категории земель"},
    {"KZ_SUB", "Подкатегория земель", "подкатегории земель"},
    {"UG", "Угодье", "угодья"},
    {"UG_VID", "Вид угодий", "виды угодий"},
    {"UG_PODVID", "Подвид угодий", "подвиды угодий"},
    {"PR_PODVID", "Вид права", "виды прав"},
    {"ZU_PART_TYPE", "Тип части участка", "типы частей участков"},
    {"SUB_OPF", "Организационно-правовая форма", "организационно-правовые формы"},
    {"UDDOC_TYPE", "Вид документа, удостоверяющего личность", "виды документов, удостоверяющих личность"},
    {"ADR_TYPE", "Тип адресных объектов", "типы адресных объектов"},
    {"ADR_OBJTYPE", "Вид адресного объекта", "виды адресных объектов"},
    {"ADR_OBJECT", "Адресный объект", "адресные объекты"},
    {"CAD_RAION", "Район", "кадастровые районы"},
    {"CAD_KV", "Квартал", "кадастровые кварталы"},
    {"ZU_CN", "Целевое назначение", "целевые назначения"},
    {"OBREM", "Обременение", "обременения"},
    {"UDDOC_ORG", "Организация, выдающая удостоверения личности", "организации, выдающие удостоверения личности"},
    {"DOC_UST_TYPE", "Вид документа-основания", "виды документов-оснований"},
    {"DOC_UST_ORG", "Организация, выдающая документы-основания", "организации, выдающие документы-основания"},
    {"DOC_UD_TYPE", "Вид правоудостоверяющего документа", "виды правоудостоверяющих документов"},
    {"DOC_UD_ORG", "Организация, выдающая правоудостоверяющие документы",
     "организации, выдающие правоудостоверяющие документы"},
    {"SUBJECT", "Субъект", "субъекты права"},
    {"UDDOC", "Документ, удостоверяющий личность", "документы, удостоверяющие личность"},
    {"DOC_UST", "Документ-основание", "документы-основания"},
    {"DOC_UD", "Правоудостоверяющий документ", "правоудостоверяющие документы"},
    {"CAD_ZU", "Земельный участок", "земельные участки"},
    {"ZU_PART", "Часть участка", "части участков"},
    {"ZU_UG", "Угодье участка", "угодья участков"},
    {"ZU_OBREM", "Обременение участка", "обременения участков"},
    {"CAD_ZU_PREDCN", "Прежний кадастровый номер", "прежние кадастровые номера"},
    {"PO", "Правоотношение", "правоотношения"},
    {"DEL_ROWS", "Запись об удалении", "записи об удалении"},
    {"REPL_LOADED", "Отметка о загрузке", "отметки о загрузке"},
    {"REPL_LOADED_RUNS", "Отметка о загрузке новых записей", "отметки о загрузке новых записей"},
    {"REPL_KEYS_TRANSL", "Перевод ключа", "переводы ключей"},
    {"REPL_TABLES", "Правило репликации", "правила репликации"},
    {"REPL_CONFLICTS", "Конфликт загрузки", "конфликты загрузки"},
    {"REPL_SENDERS", "Загруженный файл отправителя", "загруженные файлы отправителей"},
    {"REPL_DELETED", "Удаленная запись отправителя", "удаленные записи отправителей"},
    {"CHANGE_LOG", "Запись журнала изменений", "записи журнала изменений"},
    {"DB_VERSION", "Версия схемы базы данных", "версии схемы базы данных"},
    {"REP_FACT", "Факт регистрации для отчетов", "факты регистрации для отчетов"},
};

// Messages keep column names in braces, such as {CADNUM}, as placeholders within the text.
const Unique kUniques[] = {
    {"UNQ_CAD_RAION_NUM", "Район с кадастровым номером {CADNUM} уже есть"},
    {"UNQ_CAD_KV_NUM", "Квартал с кадастровым номером {CADNUM} в этом районе уже есть"},
    {"UNQ_CAD_ZU_NUM", "Участок с номером {CADNUM} в этом квартале уже есть"},
    {"UNQ_REPL_KEYS_TRANSL", "Перевод ключа {ID_VALUE_FOREIGN} таблицы {TABLE_NAME} базы {DB_ID} уже записан"},
};

// Each constraint maps to a label for the item it refers to. Several constraints can share a
// label, as the three that refer to a district do.
const ForeignKey kForeignKeys[] = {
    {"FK_KZ_SUB_KZ_MAIN", "Категория земель"},
    {"FK_UG_VID_UG", "Угодье"},
    {"FK_UG_PODVID_UG_VID", "Вид угодий"},
    {"FK_ADR_OBJTYPE_ADR_TYPE", "Тип адресных объектов"},
    {"FK_ADR_OBJECT_ADR_OBJTYPE", "Вид адресного объекта"},
    {"FK_CAD_RAION_CAD_OBL", "Область"},
    {"FK_CAD_KV_CAD_RAION", "Район"},
    {"FK_DOC_UST_ORG_CAD_RAION", "Район"},
    {"FK_DOC_UD_ORG_CAD_RAION", "Район"},
    {"FK_SUBJECT_SUB_OPF", "Организационно-правовая форма"},
    {"FK_SUBJECT_ADR_OBJECT", "Адрес"},
    {"FK_UDDOC_SUBJECT", "Субъект"},
    {"FK_UDDOC_UDDOC_TYPE", "Вид документа"},
    {"FK_UDDOC_UDDOC_ORG", "Организация, выдавшая документ"},
    {"FK_DOC_UST_TYPE", "Вид документа"},
    {"FK_DOC_UST_ORG", "Организация, выдавшая документ"},
    {"FK_DOC_UD_TYPE", "Вид документа"},
    {"FK_DOC_UD_ORG", "Организация, выдавшая документ"},
    {"FK_CAD_ZU_CAD_KV", "Кадастровый квартал"},
    {"FK_CAD_ZU_ADR_OBJECT", "Местоположение"},
    {"FK_CAD_ZU_KZ_SUB", "Категория земель"},
    {"FK_CAD_ZU_ZU_CN", "Целевое назначение"},
    {"FK_ZU_PART_CAD_ZU", "Земельный участок"},
    {"FK_ZU_PART_TYPE", "Тип части"},
    {"FK_ZU_UG_CAD_ZU", "Земельный участок"},
    {"FK_ZU_UG_UG_PODVID", "Угодье"},
    {"FK_ZU_OBREM_CAD_ZU", "Земельный участок"},
    {"FK_ZU_OBREM_OBREM", "Обременение"},
    {"FK_CAD_ZU_PREDCN_CAD_ZU", "Земельный участок"},
    {"FK_PO_ZU_PART", "Часть участка"},
    {"FK_PO_SUBJECT", "Субъект"},
    {"FK_PO_PR_PODVID", "Вид права"},
    {"FK_PO_DOC_UST", "Документ-основание"},
    {"FK_PO_DOC_UD", "Правоудостоверяющий документ"},
    {"FK_PO_DOC_ANN", "Документ-основание аннулирования"},
};

// "*": the same column in any table.
const Column kColumns[] = {
    {"*", "TEXTNAME", "Наименование"},
    {"*", "SHORTNAME", "Краткое наименование"},
    {"*", "CADNUM", "Кадастровый номер"},
    {"*", "NOMER", "Номер"},
    {"*", "DATAV", "Дата выдачи"},
    {"*", "SQUARE", "Площадь"},
    {"*", "KLKOD", "Код"},
    {"*", "CAD_RAION_ID", "Район"},
    {"*", "CAD_ZU_ID", "Земельный участок"},
    {"*", "SUBJECT_ID", "Субъект"},
    {"*", "ADR_OBJECT_ID", "Адрес"},
    {"CAD_ZU", "CADNUM", "Номер участка"},
    {"CAD_ZU", "CAD_KV_ID", "Кадастровый квартал"},
    {"CAD_ZU", "ADR_OBJECT_ID", "Местоположение"},
    {"CAD_ZU", "KZ_SUB_KLKOD", "Категория земель"},
    {"CAD_ZU", "ZU_CN_ID", "Целевое назначение"},
    {"ADR_OBJECT", "ADR_OBJTYPE_KLKOD", "Вид адресного объекта"},
    {"SUBJECT", "FAM_NAIM", "Фамилия или наименование"},
    {"SUBJECT", "DATARR", "Дата рождения (регистрации)"},
    {"SUBJECT", "RNN", "РНН"},
    {"SUBJECT", "SUB_OPF_ID", "Организационно-правовая форма"},
    {"UDDOC", "UDDOC_TYPE_ID", "Вид документа"},
    {"UDDOC", "UDDOC_ORG_ID", "Организация, выдавшая документ"},
    {"DOC_UST", "DOC_UST_TYPE_ID", "Вид документа"},
    {"DOC_UST", "DOC_UST_ORG_ID", "Организация, выдавшая документ"},
    {"DOC_UD", "DOC_UD_TYPE_ID", "Вид документа"},
    {"DOC_UD", "DOC_UD_ORG_ID", "Организация, выдавшая документ"},
    {"ZU_PART", "ZU_PART_TYPE_ID", "Тип части"},
    {"ZU_UG", "UG_PODVID_KLKOD", "Угодье"},
    {"ZU_OBREM", "OBREM_ID", "Обременение"},
    {"CAD_ZU_PREDCN", "PRED_CN", "Прежний кадастровый номер"},
    {"PO", "ZU_PART_ID", "Часть участка"},
    {"PO", "PR_PODVID_KLKOD", "Вид права"},
    {"PO", "COND", "Состояние"},
    {"PO", "DOC_UST_ID", "Документ-основание"},
    {"PO", "DOC_UD_ID", "Правоудостоверяющий документ"},
};

// Compares without regard to case through QLatin1String, so a name given in any case matches an
// entry. The entry names are plain ASCII.
bool same(const char* a, const QString& b)
{
    return b.compare(QLatin1String(a), Qt::CaseInsensitive) == 0;
}

} // namespace

// The first entry whose name matches is returned; a name missing from kTables gives nullptr.
const Table* table(const QString& name)
{
    for (const Table& t : kTables)
        if (same(t.table, name))
            return &t;
    return nullptr;
}

// Finds a unique constraint's message by the constraint's name; unknown names give nullptr.
const Unique* unique(const QString& constraint)
{
    for (const Unique& u : kUniques)
        if (same(u.constraint, constraint))
            return &u;
    return nullptr;
}

// The same case-insensitive scan, over the foreign key constraints.
const ForeignKey* foreignKey(const QString& constraint)
{
    for (const ForeignKey& f : kForeignKeys)
        if (same(f.constraint, constraint))
            return &f;
    return nullptr;
}

// An entry for the named table wins over a "*" entry wherever it stands in the array. For CAD_ZU
// and CADNUM the CAD_ZU entry is returned, although the "*" CADNUM entry comes first. For CAD_KV
// and CADNUM only the "*" entry matches. When neither matches, the result is nullptr.
const Column* column(const QString& tableName, const QString& columnName)
{
    const Column* any = nullptr;
    for (const Column& c : kColumns) {
        if (!same(c.column, columnName))
            continue;
        if (same(c.table, tableName))
            return &c;
        // Only the first wildcard for the column is kept, and the scan goes on in case a
        // table-specific entry follows.
        if (!any && c.table[0] == '*')
            any = &c;
    }
    return any;
}

// The count comes from std::size at compile time, so rows added to kTables are counted without a
// separate constant.
int tableCount() { return int(std::size(kTables)); }
// Expects 0 <= i < tableCount() and returns a reference into kTables.
const Table& tableAt(int i) { return kTables[i]; }

} // namespace data::terms
