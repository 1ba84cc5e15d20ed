/*
 * Loads an .xlsx package into memory as its list of zip entries. Opening parses the workbook part,
 * its relationships and the shared strings; each sheet's XML is parsed only when a method first
 * needs it. Readers (values, formulas, styles, page setup, names) and writers (numbers, inline
 * text, styles, row heights, inserted rows) work on these DOM trees, and every change marks its
 * sheet or the workbook part dirty. insertRow renumbers the sheet, shifts ranges, formulas on all
 * sheets and the defined names, and flags the calculation chain. save drops cached formula
 * results, asks for a full recalculation on load, rewrites the workbook part and the dirty sheets,
 * and replaces the target through a new file in the same folder.
 */
#include "reports/xlsxbook.h"

#include "zip/zip.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QRandomGenerator>

#include <map>
#include <vector>

using namespace Qt::StringLiterals;

namespace xlsx {

// ---------------------------------------------------------------------------

struct Sheet {
    QString name;
    QString path; // zip entry
    // Stays empty until sheetDoc parses the entry at path. The sheet owns the parsed tree, so
    // edits persist between calls.
    std::unique_ptr<QDomDocument> doc; // parsed on first use
    // save reserializes a sheet only when this flag is set and doc is parsed. Every other sheet
    // keeps its original bytes.
    bool dirty = false;
};

struct Workbook::Impl {
    // Every plain-file member as a name and bytes pair, in the order read. save writes them back
    // in this same order.
    std::vector<std::pair<QString, QByteArray>> entries; // zip order kept
    std::vector<Sheet> sheets;
    QDomDocument workbook;
    QString workbookPath;
    bool workbookDirty = false;
    // The text of each si item, by position. value resolves t="s" cells through this list, and an
    // index past its end yields an empty string.
    QStringList sharedStrings;
    // Empty when the workbook relationships name no styles part. numberFormat then answers
    // "General".
    QString stylesPath;
    // Set by insertRow. save then omits calcChain.xml and removes its entries from the content
    // types and the workbook relationships.
    bool dropCalcChain = false;

    QByteArray* entry(const QString& name)
    {
        for (auto& e : entries)
            if (e.first == name)
                return &e.second;
        return nullptr;
    }
    // The const overloads cast constness away, so const readers share the lookup and the lazy
    // sheet parse.
    const QByteArray* entry(const QString& name) const { return const_cast<Impl*>(this)->entry(name); }

    QDomDocument& sheetDoc(int index);
    const QDomDocument& sheetDocConst(int index) const { return const_cast<Impl*>(this)->sheetDoc(index); }
    Sheet& sheet(int index)
    {
        // The error gives a 1-based sheet number, while index itself is 0-based.
        if (index < 0 || index >= int(sheets.size()))
            throw Error(u"Нет листа %1 в книге"_s.arg(index + 1));
        return sheets[size_t(index)];
    }
    QDomElement cellElement(int sheet, int row, int col, bool create);
    QDomElement rowElement(QDomElement sheetData, int row, bool create);
};

namespace {

// Parsed without namespace processing, so tag names keep their prefixes. qualified, localName and
// child exist to cope with that.
QDomDocument parseXml(const QByteArray& data, const QString& what)
{
    QDomDocument doc;
    QString message;
    int line = 0, column = 0;
    if (!doc.setContent(data, false, &message, &line, &column))
        throw Error(u"Повреждена часть книги %1 (%2:%3): %4"_s.arg(what).arg(line).arg(column).arg(message));
    return doc;
}

// The tag name for an element of the main namespace, written with the
// prefix the part already uses for it ("c" or "x:c").
QString qualified(const QDomElement& sibling, const QString& local)
{
    const QString t = sibling.tagName();
    const qsizetype colon = t.indexOf(u':');
    return colon < 0 ? local : t.left(colon + 1) + local;
}

QString localName(const QDomElement& e)
{
    const QString t = e.tagName();
    const qsizetype colon = t.indexOf(u':');
    return colon < 0 ? t : t.mid(colon + 1);
}

// Matches by local name under any prefix and returns a null element when nothing matches. Chained
// lookups on missing parts therefore end in empty attributes instead of failing.
QDomElement child(const QDomNode& parent, const QString& local)
{
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (localName(e) == local)
            return e;
    return {};
}

QString textOf(const QDomElement& si)
{
    // Plain <t> or rich text runs <r><t>.
    QString s;
    for (QDomElement e = si.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString ln = localName(e);
        if (ln == u"t"_s)
            s += e.text();
        else if (ln == u"r"_s)
            s += child(e, u"t"_s).text();
    }
    return s;
}

// A leading slash means a path from the package root. Anything else is relative to base. Example:
// base "xl" with "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml", and "/xl/styles.xml"
// gives "xl/styles.xml".
QString resolveTarget(const QString& base, const QString& target)
{
    if (target.startsWith(u'/'))
        return target.mid(1);
    return QDir::cleanPath(base.isEmpty() || base == u"."_s ? target : base + u'/' + target);
}

std::vector<std::pair<QString, QByteArray>> readZip(const QString& path)
{
    if (!QFileInfo(path).isFile())
        throw Error(u"Не найден шаблон отчета %1"_s.arg(QDir::toNativeSeparators(path)));
    std::vector<std::pair<QString, QByteArray>> entries;
    QString failure;
    try {
        zip::Reader r(path);
        zip::Member m;
        while (r.next(&m)) {
            QByteArray data = r.readAll();
            // Only members the reader marks as plain files are kept, and they are later looked up
            // by exact name.
            if (m.plainFile)
                entries.emplace_back(m.name, std::move(data));
        }
    } catch (const zip::Error& e) {
        failure = e.message();
    }
    // A zip error and a package with no kept members are both reported as "not an .xlsx".
    if (!failure.isEmpty() || entries.empty())
        throw Error(u"Файл %1 не является книгой Excel (.xlsx): %2"_s.arg(QDir::toNativeSeparators(path), failure));
    return entries;
}

} // namespace

// Parses the sheet's part the first time it is needed and caches the tree. A sheet whose path
// matches no entry, such as one with an unknown relationship id, throws here.
QDomDocument& Workbook::Impl::sheetDoc(int index)
{
    Sheet& s = sheet(index);
    if (!s.doc) {
        const QByteArray* data = entry(s.path);
        if (!data)
            throw Error(u"В книге нет части листа %1"_s.arg(s.name));
        s.doc = std::make_unique<QDomDocument>(parseXml(*data, s.path));
    }
    return *s.doc;
}

// Rows are kept in ascending order of their r attribute, and row is compared with r as it stands.
// The search stops at the first higher row, so a new row is inserted before it or appended at the
// end. With create false, a missing row gives a null element and nothing changes.
QDomElement Workbook::Impl::rowElement(QDomElement sheetData, int row, bool create)
{
    QDomElement before;
    for (QDomElement r = sheetData.firstChildElement(); !r.isNull(); r = r.nextSiblingElement()) {
        const int rn = r.attribute(u"r"_s).toInt();
        if (rn == row)
            return r;
        if (rn > row) {
            before = r;
            break;
        }
    }
    if (!create)
        return {};
    QDomElement r = sheetData.ownerDocument().createElement(qualified(sheetData, u"row"_s));
    r.setAttribute(u"r"_s, row);
    if (before.isNull())
        sheetData.appendChild(r);
    else
        sheetData.insertBefore(r, before);
    return r;
}

// Finds or creates the cell element at row and col, keeping cells sorted by column. Cells whose r
// cannot be parsed are passed over. When sheetData is missing, a read returns null but a write
// throws.
QDomElement Workbook::Impl::cellElement(int sheetIndex, int row, int col, bool create)
{
    QDomDocument& doc = sheetDoc(sheetIndex);
    QDomElement ws = doc.documentElement();
    QDomElement sheetData = child(ws, u"sheetData"_s);
    if (sheetData.isNull()) {
        if (!create)
            return {};
        throw Error(u"Лист %1 без данных"_s.arg(sheets[size_t(sheetIndex)].name));
    }
    QDomElement r = rowElement(sheetData, row, create);
    if (r.isNull())
        return {};
    QDomElement before;
    for (QDomElement c = r.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        int cr = 0, cc = 0;
        if (!parseCellName(c.attribute(u"r"_s), &cr, &cc))
            continue;
        if (cc == col)
            return c;
        if (cc > col) {
            before = c;
            break;
        }
    }
    if (!create)
        return {};
    QDomElement c = doc.createElement(qualified(r, u"c"_s));
    c.setAttribute(u"r"_s, cellName(row, col));
    // A new cell takes the row's style only when the row marks it as custom (customFormat="1"), so
    // it looks like its row neighbours.
    if (r.attribute(u"customFormat"_s) == u"1"_s && r.hasAttribute(u"s"_s))
        c.setAttribute(u"s"_s, r.attribute(u"s"_s));
    if (before.isNull())
        r.appendChild(c);
    else
        r.insertBefore(c, before);
    sheets[size_t(sheetIndex)].dirty = true;
    return c;
}

Workbook::Workbook() : d(std::make_unique<Impl>()) {}
Workbook::~Workbook() = default;
Workbook::Workbook(Workbook&&) noexcept = default;
Workbook& Workbook::operator=(Workbook&&) noexcept = default;

// Opening reads the whole package, then locates the workbook part, the sheet paths, the styles and
// the shared strings. The sheets themselves stay unparsed.
Workbook Workbook::open(const QString& path)
{
    Workbook wb;
    Impl& d = *wb.d;
    d.entries = readZip(path);

    // The workbook part from the package relationships.
    const QByteArray* rootRels = d.entry(u"_rels/.rels"_s);
    // This is the default location when the root relationships are missing or name no
    // officeDocument target.
    d.workbookPath = u"xl/workbook.xml"_s;
    if (rootRels) {
        const QDomDocument rels = parseXml(*rootRels, u"_rels/.rels"_s);
        for (QDomElement r = rels.documentElement().firstChildElement(); !r.isNull(); r = r.nextSiblingElement())
            if (r.attribute(u"Type"_s).endsWith(u"/officeDocument"_s))
                d.workbookPath = resolveTarget(QString(), r.attribute(u"Target"_s));
    }
    const QByteArray* wbData = d.entry(d.workbookPath);
    if (!wbData)
        throw Error(u"Файл %1 не является книгой Excel (.xlsx)"_s.arg(QDir::toNativeSeparators(path)));
    d.workbook = parseXml(*wbData, d.workbookPath);

    const QString base = QFileInfo(d.workbookPath).path();
    // Example: for "xl/workbook.xml", base is "xl" and the relationships part is
    // "xl/_rels/workbook.xml.rels".
    const QString relsPath = base + u"/_rels/"_s + QFileInfo(d.workbookPath).fileName() + u".rels"_s;
    QHash<QString, QString> targets;
    QString sharedPath;
    if (const QByteArray* relsData = d.entry(relsPath)) {
        const QDomDocument rels = parseXml(*relsData, relsPath);
        for (QDomElement r = rels.documentElement().firstChildElement(); !r.isNull(); r = r.nextSiblingElement()) {
            const QString target = resolveTarget(base, r.attribute(u"Target"_s));
            targets.insert(r.attribute(u"Id"_s), target);
            if (r.attribute(u"Type"_s).endsWith(u"/sharedStrings"_s))
                sharedPath = target;
            if (r.attribute(u"Type"_s).endsWith(u"/styles"_s))
                d.stylesPath = target;
        }
    }
    const QDomElement sheetsEl = child(d.workbook.documentElement(), u"sheets"_s);
    for (QDomElement s = sheetsEl.firstChildElement(); !s.isNull(); s = s.nextSiblingElement()) {
        QString rid;
        const QDomNamedNodeMap attrs = s.attributes();
        // The relationship id is found by its ":id" suffix, so it works whatever prefix the part
        // uses for that namespace.
        for (int i = 0; i < attrs.count(); ++i) {
            const QDomAttr a = attrs.item(i).toAttr();
            if (a.name().endsWith(u":id"_s) || a.name() == u"id"_s)
                rid = a.value();
        }
        Sheet sh;
        sh.name = s.attribute(u"name"_s);
        // An id that is missing from the relationships gives an empty path. That only fails later,
        // when sheetDoc tries to read the sheet.
        sh.path = targets.value(rid);
        d.sheets.push_back(std::move(sh));
    }
    if (d.sheets.empty())
        throw Error(u"В книге %1 нет листов"_s.arg(QDir::toNativeSeparators(path)));
    // A workbook without shared strings is allowed. t="s" cells then read as empty strings.
    if (!sharedPath.isEmpty())
        if (const QByteArray* ss = d.entry(sharedPath)) {
            const QDomDocument doc = parseXml(*ss, sharedPath);
            for (QDomElement si = doc.documentElement().firstChildElement(); !si.isNull(); si = si.nextSiblingElement())
                if (localName(si) == u"si"_s)
                    d.sharedStrings.append(textOf(si));
        }
    return wb;
}

QStringList Workbook::sheetNames() const
{
    QStringList names;
    for (const Sheet& s : d->sheets)
        names.append(s.name);
    return names;
}

int Workbook::sheetIndex(const QString& name) const
{
    for (size_t i = 0; i < d->sheets.size(); ++i)
        if (d->sheets[i].name == name)
            return int(i);
    return -1;
}

// The match ignores case and accepts only workbook-wide names, those without localSheetId. An
// unknown name gives an empty string.
QString Workbook::definedNameText(const QString& name) const
{
    const QDomElement names = child(d->workbook.documentElement(), u"definedNames"_s);
    for (QDomElement n = names.firstChildElement(); !n.isNull(); n = n.nextSiblingElement())
        if (n.attribute(u"name"_s).compare(name, Qt::CaseInsensitive) == 0 && !n.hasAttribute(u"localSheetId"_s))
            return n.text().trimmed();
    return {};
}

// Example: "=Отчет!$B$7" loses the '=' and splits at the last '!'. The sheet part goes through
// unquoteSheet, and the reference becomes "B7". For a range, only its first cell is kept.
std::optional<Workbook::NameTarget> Workbook::definedName(const QString& name) const
{
    QString text = definedNameText(name);
    if (text.startsWith(u'='))
        text.remove(0, 1);
    const qsizetype bang = text.lastIndexOf(u'!');
    // A missing '!' or one in first position (an empty sheet part) gives no target.
    if (bang <= 0)
        return std::nullopt;
    NameTarget t;
    t.sheet = unquoteSheet(text.left(bang));
    QString ref = text.mid(bang + 1);
    if (const qsizetype colon = ref.indexOf(u':'); colon >= 0)
        ref = ref.left(colon);
    ref.remove(u'$');
    if (!parseCellName(ref, &t.row, &t.col) || sheetIndex(t.sheet) < 0)
        return std::nullopt;
    return t;
}

namespace {
// Removes the value children and the type attribute but keeps s, so a cleared or rewritten cell
// keeps its style.
void clearValue(QDomElement& c)
{
    while (!c.firstChild().isNull())
        c.removeChild(c.firstChild());
    c.removeAttribute(u"t"_s);
}
QDomElement addChild(QDomElement& parent, const QString& local)
{
    QDomElement e = parent.ownerDocument().createElement(qualified(parent, local));
    parent.appendChild(e);
    return e;
}
} // namespace

void Workbook::setNumber(int sheet, int row, int col, qint64 value)
{
    // No t attribute is written, which is what makes the v text read as a number.
    QDomElement c = d->cellElement(sheet, row, col, true);
    clearValue(c);
    addChild(c, u"v"_s).appendChild(c.ownerDocument().createTextNode(QString::number(value)));
    d->sheets[size_t(sheet)].dirty = true;
}

void Workbook::setNumberText(int sheet, int row, int col, const QString& number)
{
    // Accepts an optional minus, digits, and an optional fraction. For example, "1234.50" is
    // stored as typed, trailing zero included, while "1,5", ".5" and "1e3" are rejected.
    static const QRegularExpression numRe(u"^-?[0-9]+(\\.[0-9]+)?$"_s);
    const QString t = number.trimmed();
    if (!numRe.match(t).hasMatch())
        throw Error(u"Не число: %1"_s.arg(number));
    QDomElement c = d->cellElement(sheet, row, col, true);
    clearValue(c);
    addChild(c, u"v"_s).appendChild(c.ownerDocument().createTextNode(t));
    d->sheets[size_t(sheet)].dirty = true;
}

void Workbook::setText(int sheet, int row, int col, const QString& text)
{
    QDomElement c = d->cellElement(sheet, row, col, true);
    clearValue(c);
    // The text is written inline instead of into the shared-string list, which stays unchanged.
    // xml:space="preserve" keeps leading and trailing spaces.
    c.setAttribute(u"t"_s, u"inlineStr"_s);
    QDomElement is = addChild(c, u"is"_s);
    QDomElement t = addChild(is, u"t"_s);
    t.setAttribute(u"xml:space"_s, u"preserve"_s);
    t.appendChild(c.ownerDocument().createTextNode(text));
    d->sheets[size_t(sheet)].dirty = true;
}

void Workbook::clearCell(int sheet, int row, int col)
{
    // A cell that does not exist is left absent, and no row or cell is created just to clear it.
    QDomElement c = d->cellElement(sheet, row, col, false);
    if (c.isNull())
        return;
    clearValue(c);
    d->sheets[size_t(sheet)].dirty = true;
}

void Workbook::setCellStyle(int sheet, int row, int col, int style)
{
    QDomElement c = d->cellElement(sheet, row, col, true);
    // Style 0 is the default index, so removing the attribute gives the same look with less
    // markup.
    if (style > 0)
        c.setAttribute(u"s"_s, style);
    else
        c.removeAttribute(u"s"_s);
    d->sheets[size_t(sheet)].dirty = true;
}

void Workbook::setRowHeight(int sheet, int row, double points)
{
    QDomDocument& doc = d->sheetDoc(sheet);
    QDomElement sd = child(doc.documentElement(), u"sheetData"_s);
    if (sd.isNull())
        throw Error(u"Лист %1 без данных"_s.arg(d->sheets[size_t(sheet)].name));
    QDomElement r = d->rowElement(sd, row, true);
    if (points > 0) {
        // Six significant digits: 15.75 is written as "15.75" and 12.3456789 as "12.3457". A
        // height of 0 or less removes the custom height.
        r.setAttribute(u"ht"_s, QString::number(points, 'g', 6));
        r.setAttribute(u"customHeight"_s, u"1"_s);
    } else {
        r.removeAttribute(u"ht"_s);
        r.removeAttribute(u"customHeight"_s);
    }
    d->sheets[size_t(sheet)].dirty = true;
}

double Workbook::columnWidth(int sheet, int col) const
{
    // Returns 0 when no cols element covers the column. min and max are compared inclusively with
    // col as given.
    const QDomElement cols = child(d->sheetDocConst(sheet).documentElement(), u"cols"_s);
    for (QDomElement c = cols.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        if (c.attribute(u"min"_s).toInt() <= col && col <= c.attribute(u"max"_s).toInt())
            return c.attribute(u"width"_s).toDouble();
    return 0;
}

Workbook::PageSetup Workbook::pageSetup(int sheet) const
{
    const QDomElement ws = d->sheetDocConst(sheet).documentElement();
    PageSetup p;
    const QDomElement ps = child(ws, u"pageSetup"_s);
    p.paperSize = ps.attribute(u"paperSize"_s).toInt();
    p.orientation = ps.attribute(u"orientation"_s);
    // When the attributes are absent, both fit counts default to 1. A missing pageSetup gives
    // paper size 0 and an empty orientation.
    p.fitToWidth = ps.attribute(u"fitToWidth"_s, u"1"_s).toInt();
    p.fitToHeight = ps.attribute(u"fitToHeight"_s, u"1"_s).toInt();
    const QString fit = child(child(ws, u"sheetPr"_s), u"pageSetUpPr"_s).attribute(u"fitToPage"_s);
    p.fitToPage = fit == u"1"_s || fit == u"true"_s;
    return p;
}

// Re-parses the styles part on each call. The cell's style indexes cellXfs by position: style 3,
// for example, is the fourth xf. Custom numFmts are searched first, then built-in ids 0 to 4. Any
// other id comes back as "#" plus the number.
QString Workbook::numberFormat(int sheet, int row, int col) const
{
    const int style = cellStyle(sheet, row, col);
    const QByteArray* data = d->entry(d->stylesPath);
    if (!data)
        return u"General"_s;
    const QDomDocument doc = parseXml(*data, d->stylesPath);
    const QDomElement xfs = child(doc.documentElement(), u"cellXfs"_s);
    QDomElement xf = xfs.firstChildElement();
    for (int i = 0; i < style && !xf.isNull(); ++i)
        xf = xf.nextSiblingElement();
    const int id = xf.attribute(u"numFmtId"_s).toInt();
    const QDomElement fmts = child(doc.documentElement(), u"numFmts"_s);
    for (QDomElement f = fmts.firstChildElement(); !f.isNull(); f = f.nextSiblingElement())
        if (f.attribute(u"numFmtId"_s).toInt() == id)
            return f.attribute(u"formatCode"_s);
    static const char* const builtIn[] = {"General", "0", "0.00", "#,##0", "#,##0.00"};
    return id >= 0 && id < 5 ? QString::fromLatin1(builtIn[id]) : u"#%1"_s.arg(id);
}

bool Workbook::sheetHidden(int sheet) const
{
    // Sheets are counted by position in the sheets element. An empty or "visible" state means
    // shown, and an index past the end counts as not hidden.
    const QDomElement sheets = child(d->workbook.documentElement(), u"sheets"_s);
    int i = 0;
    for (QDomElement s = sheets.firstChildElement(); !s.isNull(); s = s.nextSiblingElement(), ++i)
        if (i == sheet)
            return !s.attribute(u"state"_s).isEmpty() && s.attribute(u"state"_s) != u"visible"_s;
    return false;
}

QString Workbook::sheetDefinedNameText(int sheet, const QString& name) const
{
    // Matches names scoped to one sheet, where localSheetId equals the sheet's position written in
    // decimal.
    const QDomElement names = child(d->workbook.documentElement(), u"definedNames"_s);
    for (QDomElement n = names.firstChildElement(); !n.isNull(); n = n.nextSiblingElement())
        if (n.attribute(u"name"_s).compare(name, Qt::CaseInsensitive) == 0
            && n.attribute(u"localSheetId"_s) == QString::number(sheet))
            return n.text().trimmed();
    return {};
}

QVariant Workbook::value(int sheet, int row, int col) const
{
    const QDomElement c = d->cellElement(sheet, row, col, false);
    if (c.isNull())
        return {};
    const QString t = c.attribute(u"t"_s);
    if (t == u"inlineStr"_s)
        return textOf(child(c, u"is"_s));
    const QDomElement v = child(c, u"v"_s);
    if (v.isNull())
        return {};
    if (t == u"s"_s)
        return d->sharedStrings.value(v.text().toInt());
    if (t == u"str"_s || t == u"e"_s)
        return v.text();
    return v.text().toDouble();
}

QString Workbook::formula(int sheet, int row, int col) const
{
    const QDomElement c = d->cellElement(sheet, row, col, false);
    // Returns the formula text without a leading '='. A missing cell or formula gives an empty
    // string.
    return c.isNull() ? QString() : child(c, u"f"_s).text();
}

int Workbook::cellStyle(int sheet, int row, int col) const
{
    const QDomElement c = d->cellElement(sheet, row, col, false);
    return c.isNull() ? 0 : c.attribute(u"s"_s).toInt();
}

QStringList Workbook::mergedRanges(int sheet) const
{
    QStringList list;
    const QDomElement mc = child(d->sheetDocConst(sheet).documentElement(), u"mergeCells"_s);
    for (QDomElement m = mc.firstChildElement(); !m.isNull(); m = m.nextSiblingElement())
        list.append(m.attribute(u"ref"_s));
    return list;
}

double Workbook::rowHeight(int sheet, int row) const
{
    const QDomElement sd = child(d->sheetDocConst(sheet).documentElement(), u"sheetData"_s);
    // With create false, rowElement only reads, so the cast leaves the tree unchanged.
    const QDomElement r = const_cast<Impl&>(*d).rowElement(sd, row, false);
    return r.isNull() ? 0 : r.attribute(u"ht"_s).toDouble();
}

bool Workbook::recalcOnLoad() const
{
    return child(d->workbook.documentElement(), u"calcPr"_s).attribute(u"fullCalcOnLoad"_s) == u"1"_s;
}

// Inserts a row at row number ins on one sheet. The new row copies the layout of the row above,
// and every reference to rows from ins on, in this workbook, moves one down. expandAdjacent is
// handed to shiftFormula unchanged. The work ends by flagging the calculation chain for removal.
void Workbook::insertRow(int sheetIndex, int ins, bool expandAdjacent)
{
    Sheet& target = d->sheet(sheetIndex);
    QDomDocument& doc = d->sheetDoc(sheetIndex);
    QDomElement ws = doc.documentElement();
    QDomElement sheetData = child(ws, u"sheetData"_s);
    if (sheetData.isNull())
        throw Error(u"Лист %1 без данных"_s.arg(target.name));

    // Rows from ins down move one down; their cells are renamed.
    QDomElement above, insertBefore;
    for (QDomElement r = sheetData.firstChildElement(); !r.isNull(); r = r.nextSiblingElement()) {
        const int rn = r.attribute(u"r"_s).toInt();
        // above is taken before any renumbering, and it keeps its own number because it lies below
        // ins.
        if (rn == ins - 1)
            above = r;
        if (rn < ins)
            continue;
        // The first row renumbered is where the new row goes, keeping sheetData in ascending
        // order.
        if (insertBefore.isNull())
            insertBefore = r;
        r.setAttribute(u"r"_s, rn + 1);
        for (QDomElement c = r.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
            int cr = 0, cc = 0;
            if (parseCellName(c.attribute(u"r"_s), &cr, &cc))
                c.setAttribute(u"r"_s, cellName(cr + 1, cc));
        }
        if (r.hasAttribute(u"spans"_s) == false)
            continue;
    }
    // The new row copies the formatting of the row above: its attributes
    // (height, style) and the style of each of its cells, without values.
    if (!above.isNull()) {
        // A new row is made only when the sheet has a row element at ins - 1. Otherwise the new
        // row number is simply left without an element.
        QDomElement nr = doc.createElement(qualified(above, u"row"_s));
        const QDomNamedNodeMap attrs = above.attributes();
        for (int i = 0; i < attrs.count(); ++i) {
            const QDomAttr a = attrs.item(i).toAttr();
            nr.setAttribute(a.name(), a.value());
        }
        nr.setAttribute(u"r"_s, ins);
        for (QDomElement c = above.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
            int cr = 0, cc = 0;
            // Only cells with a style are copied: the new row gets formatting, no values or
            // formulas.
            if (localName(c) != u"c"_s || !parseCellName(c.attribute(u"r"_s), &cr, &cc) || !c.hasAttribute(u"s"_s))
                continue;
            QDomElement nc = doc.createElement(qualified(c, u"c"_s));
            nc.setAttribute(u"r"_s, cellName(ins, cc));
            nc.setAttribute(u"s"_s, c.attribute(u"s"_s));
            nr.appendChild(nc);
        }
        if (insertBefore.isNull())
            sheetData.appendChild(nr);
        else
            sheetData.insertBefore(nr, insertBefore);
    }

    // Ranges of this sheet.
    auto shiftAttr = [&](const QString& parentName, const QString& attr, bool sqref) {
        // Walks every sibling with this local name, since a sheet may hold several
        // conditionalFormatting elements in a row.
        for (QDomElement e = child(ws, parentName); !e.isNull(); e = e.nextSiblingElement()) {
            if (localName(e) != parentName)
                continue;
            if (!e.hasAttribute(attr))
                continue;
            e.setAttribute(attr, sqref ? shiftSqref(e.attribute(attr), ins) : shiftPlainRange(e.attribute(attr), ins));
        }
    };
    if (QDomElement dim = child(ws, u"dimension"_s); !dim.isNull())
        dim.setAttribute(u"ref"_s, shiftPlainRange(dim.attribute(u"ref"_s), ins));
    for (const QString& listName : {u"mergeCells"_s, u"hyperlinks"_s, u"dataValidations"_s}) {
        QDomElement list = child(ws, listName);
        for (QDomElement e = list.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            if (e.hasAttribute(u"ref"_s))
                e.setAttribute(u"ref"_s, shiftPlainRange(e.attribute(u"ref"_s), ins));
            if (e.hasAttribute(u"sqref"_s))
                e.setAttribute(u"sqref"_s, shiftSqref(e.attribute(u"sqref"_s), ins));
        }
    }
    shiftAttr(u"conditionalFormatting"_s, u"sqref"_s, true);
    // Row page breaks at or below ins follow their rows down one.
    if (QDomElement breaks = child(ws, u"rowBreaks"_s); !breaks.isNull())
        for (QDomElement b = breaks.firstChildElement(); !b.isNull(); b = b.nextSiblingElement())
            if (const int id = b.attribute(u"id"_s).toInt(); id >= ins)
                b.setAttribute(u"id"_s, id + 1);
    target.dirty = true;

    // Formulas on every sheet that refer to this one.
    for (size_t si = 0; si < d->sheets.size(); ++si) {
        QDomDocument& sd = d->sheetDoc(int(si));
        bool changed = false;
        // Formula elements are found by the prefix of each sheet's own root. The loop parses every
        // sheet, because formulas anywhere may refer to the target sheet.
        const QDomNodeList fs = sd.elementsByTagName(qualified(sd.documentElement(), u"f"_s));
        for (int i = 0; i < fs.count(); ++i) {
            QDomElement f = fs.item(i).toElement();
            const QString old = f.text();
            // The ref of a shared or array formula is a range on its own sheet, so it is shifted
            // only on the sheet that got the row.
            if (f.hasAttribute(u"ref"_s) && si == size_t(sheetIndex))
                f.setAttribute(u"ref"_s, shiftPlainRange(f.attribute(u"ref"_s), ins));
            if (old.isEmpty())
                continue;
            const QString now = shiftFormula(old, d->sheets[si].name, target.name, ins, expandAdjacent);
            if (now != old) {
                while (!f.firstChild().isNull())
                    f.removeChild(f.firstChild());
                f.appendChild(sd.createTextNode(now));
                changed = true;
            }
        }
        if (changed)
            d->sheets[si].dirty = true;
    }
    // Defined names.
    QDomElement names = child(d->workbook.documentElement(), u"definedNames"_s);
    for (QDomElement n = names.firstChildElement(); !n.isNull(); n = n.nextSiblingElement()) {
        const QString old = n.text();
        // Defined names belong to no sheet, so an empty name is passed where sheet formulas pass
        // the name of the sheet they sit on.
        const QString now = shiftFormula(old, QString(), target.name, ins, expandAdjacent);
        if (now != old) {
            while (!n.firstChild().isNull())
                n.removeChild(n.firstChild());
            n.appendChild(d->workbook.createTextNode(now));
            d->workbookDirty = true;
        }
    }
    // Cell positions changed: the calculation chain no longer fits.
    d->dropCalcChain = true;
}

// Writes the package to path. The target is replaced only after the whole new file has been
// written; on any failure the temporary file is removed and Error is thrown.
void Workbook::save(const QString& path)
{
    // Formula results cached in the template are stale: drop them, and ask
    // for a full recalculation when the workbook is opened.
    for (size_t si = 0; si < d->sheets.size(); ++si) {
        QDomDocument& sd = d->sheetDoc(int(si));
        const QDomNodeList fs = sd.elementsByTagName(qualified(sd.documentElement(), u"f"_s));
        for (int i = 0; i < fs.count(); ++i) {
            // The parent of each formula element is its cell. The cached v and the result type
            // both live on that cell.
            QDomElement c = fs.item(i).parentNode().toElement();
            QDomElement v = child(c, u"v"_s);
            if (!v.isNull()) {
                c.removeChild(v);
                d->sheets[si].dirty = true;
            }
            // A type such as str or e described the cached result. Once that value is gone, the
            // type would contradict the cell.
            if (c.hasAttribute(u"t"_s)) {
                c.removeAttribute(u"t"_s);
                d->sheets[si].dirty = true;
            }
        }
    }
    QDomElement wbRoot = d->workbook.documentElement();
    QDomElement calcPr = child(wbRoot, u"calcPr"_s);
    if (calcPr.isNull()) {
        calcPr = d->workbook.createElement(qualified(wbRoot, u"calcPr"_s));
        // calcPr follows definedNames (schema order); put it after the last of
        // the elements that precede it.
        QDomElement after;
        // The last of these elements present decides where calcPr goes. With none of them present,
        // calcPr is appended at the end.
        for (const QString& n : {u"sheets"_s, u"functionGroups"_s, u"externalReferences"_s, u"definedNames"_s})
            if (QDomElement e = child(wbRoot, n); !e.isNull())
                after = e;
        if (after.isNull())
            wbRoot.appendChild(calcPr);
        else
            wbRoot.insertAfter(calcPr, after);
    }
    calcPr.setAttribute(u"fullCalcOnLoad"_s, u"1"_s);
    d->workbookDirty = true;

    std::vector<std::pair<QString, QByteArray>> out;
    // Entries keep their zip order, and each one takes the newest bytes available.
    for (const auto& [name, data] : d->entries) {
        if (d->dropCalcChain && name.endsWith(u"calcChain.xml"_s))
            continue;
        QByteArray bytes = data;
        // The workbook part is written out on every save, because calcPr was just set.
        if (name == d->workbookPath) {
            bytes = d->workbook.toByteArray(-1);
        } else if (d->dropCalcChain && (name == u"[Content_Types].xml"_s || name.endsWith(u"workbook.xml.rels"_s))) {
            QDomDocument doc = parseXml(data, name);
            QDomElement root = doc.documentElement();
            for (QDomElement e = root.firstChildElement(); !e.isNull();) {
                QDomElement next = e.nextSiblingElement();
                if (e.attribute(u"PartName"_s).endsWith(u"calcChain.xml"_s)
                    || e.attribute(u"Target"_s).endsWith(u"calcChain.xml"_s))
                    root.removeChild(e);
                e = next;
            }
            bytes = doc.toByteArray(-1);
        } else {
            // Sheets that were never parsed, or that did not change, keep their original bytes.
            for (const Sheet& s : d->sheets)
                if (s.path == name && s.dirty && s.doc)
                    bytes = s.doc->toByteArray(-1);
        }
        out.emplace_back(name, std::move(bytes));
    }

    // The temporary file is made new with the permissions the user's umask
    // gives any new file, so a shared reports folder stays readable to
    // colleagues (a temporary-file class would make it private).
    const QFileInfo info(path);
    QString tmpPath;
    {
        QFile tmp;
        QString why;
        // The temporary name is random, in the target's folder, and tried up to 100 times. NewOnly
        // never reuses an existing file, and the last open error becomes the message.
        for (int attempt = 0; attempt < 100 && tmpPath.isEmpty(); ++attempt) {
            tmp.setFileName(info.absolutePath() + u"/.~"_s + info.fileName() + u"."_s
                            + QString::number(QRandomGenerator::global()->generate(), 36));
            if (tmp.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                tmpPath = tmp.fileName();
            else
                why = tmp.errorString();
        }
        if (tmpPath.isEmpty())
            throw Error(u"Не удалось записать файл %1: %2"_s.arg(QDir::toNativeSeparators(path), why));
        // Only the name is kept. The file is closed again so the zip writer can open it by path.
        tmp.close();
    }

    QString failure;
    try {
        zip::Writer w(tmpPath, zip::Writer::Compression::Deflate);
        for (const auto& [name, data] : out)
            w.add(name, data, 315532800); // 1980-01-01: no time stamps in the package
        w.close();
    } catch (const zip::Error& e) {
        failure = e.message();
    }
    if (failure.isEmpty()) {
        // QFile::rename does not overwrite an existing file, so the old target is removed first.
        if (QFile::exists(path))
            QFile::remove(path);
        if (!QFile::rename(tmpPath, path))
            failure = u"не удалось переименовать временный файл"_s;
    }
    // A zip failure and a failed rename both end here: the temporary file is deleted and the
    // target path appears in the error.
    if (!failure.isEmpty()) {
        QFile::remove(tmpPath);
        throw Error(u"Не удалось записать файл %1: %2"_s.arg(QDir::toNativeSeparators(path), failure));
    }
}

} // namespace xlsx
