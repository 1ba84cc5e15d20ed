/*
 * Implements the reading side of Dataset: binding and running the select, storing fetched rows
 * column by column in typed vectors, reading values back as QVariant or display text, and moving
 * the cursor. statement() keeps one prepared fb::Statement per slot and prepares again only when
 * the text changes. open() and openRows() build the column list from the select's description
 * before filling rows; close() empties the rows but keeps the columns and statements. A detail
 * dataset listens to its master's scrolled and reset signals and reopens when the master's value
 * changes.
 */
#include "data/dataset.h"
#include "data/dataset_p.h"


#include <algorithm>
#include <cmath>

namespace data {

namespace {

bool isWholeNumber(fb::Type t)
{
    // Boolean counts as a whole number because it is stored as 0 or 1 in the ints vector; locate()
    // compares such columns with toLongLong.
    return t == fb::Type::SmallInt || t == fb::Type::Integer || t == fb::Type::BigInt || t == fb::Type::Boolean;
}

} // namespace

Dataset::Dataset(QObject* parent) : QObject(parent) {}

Dataset::~Dataset() = default;

void Dataset::setDatabase(fb::Attachment* att, fb::Transaction* tr)
{
    // Every prepared statement is dropped, because each is bound to the previous attachment and
    // transaction.
    if (isActive())
        close();
    release();
    att_ = att;
    tr_ = tr;
}

void Dataset::setSql(const DatasetSql& sql)
{
    sql_ = sql;
}

void Dataset::setSelectSql(const QString& text)
{
    sql_.select = text;
}

void Dataset::setKey(const QString& keyField, const QString& generator, KeyDraw draw)
{
    // Upper-cased so that it compares equal to the upper-case field names built by buildFields().
    keyField_ = keyField.toUpper();
    generator_ = generator;
    keyDraw_ = draw;
}

void Dataset::addField(const FieldDef& def)
{
    FieldDef d = def;
    d.name = d.name.toUpper();
    // A repeated declaration of the same name replaces the earlier one in place, so the
    // declaration order stays as first given.
    for (auto& existing : declared_) {
        if (existing.name == d.name) {
            existing = d;
            return;
        }
    }
    declared_.push_back(d);
}

void Dataset::setParam(const QString& name, const QVariant& value)
{
    params_.insert(name.toUpper(), value);
}

void Dataset::setMaster(Dataset* master, const QString& masterField, const QString& param)
{
    // Removes every connection from the old master to this dataset before the new one is wired.
    if (master_)
        disconnect(master_, nullptr, this, nullptr);
    master_ = master;
    masterField_ = masterField.toUpper();
    masterParam_ = param.toUpper();
    if (!master_)
        return;
    // Both a cursor move and an open or close of the master lead to masterMoved. Clearing the
    // pointer on destruction makes the next masterMoved close this dataset instead of touching a
    // dead object.
    connect(master_, &Dataset::scrolled, this, [this] { masterMoved(); });
    connect(master_, &Dataset::reset, this, [this] { masterMoved(); });
    connect(master_, &QObject::destroyed, this, [this] { master_ = nullptr; });
}

void Dataset::masterMoved()
{
    // An inactive detail does not follow its master; open() reads the master's value when it is
    // next called.
    if (!isActive())
        return;
    if (!master_ || !master_->isActive()) {
        close();
        return;
    }
    // An empty master yields a null value, the same as open() binds.
    const QVariant v = master_->isEmpty() ? QVariant() : master_->fieldValue(masterField_);
    // The select is run again unless both the value and its nullness match what the master
    // parameter currently holds.
    if (v == params_.value(masterParam_) && v.isNull() == params_.value(masterParam_).isNull())
        return;
    reopen();
}

void Dataset::requireConnection() const
{
    if (!att_ || !tr_)
        throw Error(QStringLiteral("Набор данных не подключён к базе данных"));
}

fb::Statement& Dataset::statement(std::unique_ptr<fb::Statement>& slot, const QString& text)
{
    requireConnection();
    if (text.trimmed().isEmpty())
        throw Error(QStringLiteral("Для этого действия у набора данных нет запроса"));
    // The prepared statement is reused while the text is unchanged. A new text, for instance after
    // setSelectSql(), replaces it on the next use and destroys the old statement.
    if (!slot || slot->sql() != text)
        slot = std::make_unique<fb::Statement>(*att_, *tr_, text);
    return *slot;
}

void Dataset::release()
{
    if (isActive())
        close();
    selectSt_.reset();
    insertSt_.reset();
    updateSt_.reset();
    deleteSt_.reset();
    refreshSt_.reset();
    genSt_.reset();
}

// --- open / close -----------------------------------------------------------

void Dataset::open()
{
    if (isActive())
        close();
    // Throws Error before anything else when there is no connection or no select text.
    fb::Statement& st = statement(selectSt_, sql_.select);

    // The master's current value is written into params_ before binding, so every open reflects
    // the master's current row. An inactive or empty master binds null.
    if (master_ && !masterParam_.isEmpty()) {
        const QVariant v = (master_->isActive() && !master_->isEmpty())
                               ? master_->fieldValue(masterField_)
                               : QVariant();
        params_.insert(masterParam_, v);
    }
    // A parameter with no entry in params_ is bound to an invalid QVariant, the default of
    // QHash::value.
    st.clearParams();
    for (const QString& name : st.paramNames())
        st.set(name, params_.value(name));

    // The select runs before aboutToReset, so a server refusal throws without a second reset. The
    // earlier close() has already emptied the rows.
    st.open();
    emit aboutToReset();
    buildFields(st);
    // Holds each field's select column, or -1 for lookup and calculated fields, so
    // appendFromStatement leaves those cells null.
    std::vector<int> map;
    for (const auto& c : fields_)
        map.push_back(c.selectIndex);
    rows_ = 0;
    // A failed fetch drops the columns and the partial rows, leaves the dataset inactive, tells
    // views to reset, and rethrows.
    try {
        while (st.fetch())
            appendFromStatement(st, map);
    } catch (...) {
        st.close();
        fields_.clear();
        fieldByName_.clear();
        rows_ = 0;
        state_ = State::Inactive;
        emit reset();
        throw;
    }
    invalidateKeyIndex();
    state_ = State::Browse;
    // After an open the cursor is on the first row, or -1 when empty. bof is always true; eof is
    // true only for an empty result.
    cursor_ = rows_ > 0 ? 0 : -1;
    bof_ = true;
    eof_ = rows_ == 0;
    emit reset();
    emit stateChanged(state_);
    emit scrolled(cursor_);
    if (afterScroll)
        afterScroll(*this);
}

void Dataset::openRows(const std::vector<QVariantList>& rows)
{
    if (isActive())
        close();
    // The select is only prepared for its column description. It is neither executed nor given
    // parameters.
    const fb::Statement& st = statement(selectSt_, sql_.select);
    emit aboutToReset();
    buildFields(st);
    rows_ = 0;
    for (const QVariantList& source : rows) {
        const size_t row = size_t(rows_);
        for (Column& c : fields_) {
            switch (c.store) {
            case Store::Int: c.ints.push_back(0); break;
            case Store::Real: c.reals.push_back(0); break;
            case Store::Text: c.texts.emplace_back(); break;
            }
            c.nulls.push_back(true);
            // A source row shorter than the select leaves its remaining cells null.
            if (c.selectIndex < 0 || c.selectIndex >= source.size())
                continue;
            QVariant v = source[c.selectIndex];
            // CHAR values lose their trailing spaces as fetched ones do, so "AB  " becomes "AB"
            // and compares equal to a fetched cell.
            if (c.def.type == fb::Type::Char && !v.isNull()) {
                QString t = v.toString(); // as a fetched CHAR: without its padding
                qsizetype n = t.size();
                while (n > 0 && t.at(n - 1) == QLatin1Char(' '))
                    --n;
                t.truncate(n);
                v = t;
            }
            setCell(c, row, v);
        }
        ++rows_;
    }
    invalidateKeyIndex();
    state_ = State::Browse;
    cursor_ = rows_ > 0 ? 0 : -1;
    bof_ = true;
    eof_ = rows_ == 0;
    emit reset();
    emit stateChanged(state_);
    emit scrolled(cursor_);
    if (afterScroll)
        afterScroll(*this);
}

void Dataset::close()
{
    if (!isActive())
        return;
    // A pending insert or edit is cancelled first, so the edit buffer never outlives the rows it
    // belongs to.
    if (state_ == State::Insert || state_ == State::Edit)
        cancel();
    if (selectSt_)
        selectSt_->close();
    emit aboutToReset();
    // Fields and their definitions survive; only the cell vectors are emptied, so fieldCount() is
    // unchanged after close().
    for (auto& c : fields_) {
        c.ints.clear();
        c.reals.clear();
        c.texts.clear();
        c.nulls.clear();
    }
    rows_ = 0;
    cursor_ = -1;
    bof_ = eof_ = true;
    state_ = State::Inactive;
    invalidateKeyIndex();
    emit reset();
    emit stateChanged(state_);
}

void Dataset::buildFields(const fb::Statement& st)
{
    fields_.clear();
    fieldByName_.clear();
    const auto& cols = st.columns();
    for (int i = 0; i < int(cols.size()); ++i) {
        const fb::Column& sc = cols[size_t(i)];
        QString name = (sc.alias.isEmpty() ? sc.name : sc.alias).toUpper();
        if (fieldByName_.contains(name))
            continue; // a repeated name: the first column wins
        Column c;
        c.def.name = name;
        // A Data declaration supplies label, required, readOnly and size. The type always comes
        // from the select, and size only when the declaration leaves it 0.
        for (const auto& d : declared_)
            if (d.name == name && d.kind == FieldDef::Kind::Data)
                c.def = d;
        c.def.type = sc.type;
        if (c.def.size == 0)
            c.def.size = sc.length;
        c.selectIndex = i;
        c.scale = sc.scale;
        // Whole numbers, dates, times, timestamps and fixed-point values share the ints vector;
        // Float and Double use reals; every other type, including CHAR and VARCHAR, is stored as
        // text.
        switch (sc.type) {
        case fb::Type::SmallInt: case fb::Type::Integer: case fb::Type::BigInt:
        case fb::Type::Boolean: case fb::Type::Date: case fb::Type::Time:
        case fb::Type::Timestamp: case fb::Type::Decimal:
            c.store = Store::Int;
            break;
        case fb::Type::Float: case fb::Type::Double:
            c.store = Store::Real;
            break;
        default:
            c.store = Store::Text;
        }
        fieldByName_.insert(name, int(fields_.size()));
        fields_.push_back(std::move(c));
    }
    // Lookup and calculated declarations follow the select columns with selectIndex -1, unless a
    // select column already holds that name.
    for (const auto& d : declared_) {
        if (d.kind == FieldDef::Kind::Data || fieldByName_.contains(d.name))
            continue;
        Column c;
        c.def = d;
        c.store = Store::Text;
        fieldByName_.insert(d.name, int(fields_.size()));
        fields_.push_back(std::move(c));
    }
}

void Dataset::storeCell(Column& c, size_t row, const fb::Statement& st, int col)
{
    const bool null = st.isNull(col);
    c.nulls[row] = null;
    if (null)
        return;
    // Dates are stored as Julian day numbers and times as milliseconds since midnight. A timestamp
    // is its day times detail::msPerDay plus the milliseconds, which cell() splits back by
    // division and remainder.
    switch (c.def.type) {
    case fb::Type::Date:
        c.ints[row] = st.toDate(col).toJulianDay();
        break;
    case fb::Type::Time:
        c.ints[row] = st.toTime(col).msecsSinceStartOfDay();
        break;
    case fb::Type::Timestamp: {
        const QDateTime dt = st.toDateTime(col);
        c.ints[row] = dt.date().toJulianDay() * detail::msPerDay + dt.time().msecsSinceStartOfDay();
        break;
    }
    case fb::Type::Decimal:
        // A fixed-point value is kept as its raw scaled integer; cell() divides it by
        // detail::pow10 of the column's scale.
        c.ints[row] = st.rawScaled(col);
        break;
    case fb::Type::Char: {
        QString s = st.toString(col);
        qsizetype n = s.size();
        while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
            --n;
        s.truncate(n);
        c.texts[row] = std::move(s);
        break;
    }
    default:
        switch (c.store) {
        case Store::Int: c.ints[row] = st.toInt64(col); break;
        case Store::Real: c.reals[row] = st.toDouble(col); break;
        case Store::Text: c.texts[row] = st.toString(col); break;
        }
    }
}

void Dataset::appendFromStatement(const fb::Statement& st, const std::vector<int>& map)
{
    const size_t row = size_t(rows_);
    for (size_t i = 0; i < fields_.size(); ++i) {
        Column& c = fields_[i];
        // Every field gains a cell, lookup and calculated fields included, so all vectors stay
        // rows_ long and indexable by row. Each null flag starts true.
        switch (c.store) {
        case Store::Int: c.ints.push_back(0); break;
        case Store::Real: c.reals.push_back(0); break;
        case Store::Text: c.texts.emplace_back(); break;
        }
        c.nulls.push_back(true);
        if (map[i] >= 0)
            storeCell(c, row, st, map[i]);
    }
    ++rows_;
}

// --- values -------------------------------------------------------------------

int Dataset::fieldIndex(const QString& name) const
{
    return fieldByName_.value(name.toUpper(), -1);
}

int Dataset::requireField(const QString& name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw Error(QStringLiteral("Поле «%1» не найдено в наборе данных").arg(name));
    return i;
}

QVariant Dataset::cell(const Column& c, size_t row) const
{
    if (c.nulls[row])
        return {};
    switch (c.def.type) {
    case fb::Type::SmallInt:
    // SmallInt and Integer come back as int, BigInt as qlonglong, so views receive the narrower
    // type where the column has it.
    case fb::Type::Integer: return int(c.ints[row]);
    case fb::Type::BigInt: return qlonglong(c.ints[row]);
    case fb::Type::Boolean: return c.ints[row] != 0;
    case fb::Type::Date: return QDate::fromJulianDay(c.ints[row]);
    case fb::Type::Time: return QTime::fromMSecsSinceStartOfDay(int(c.ints[row]));
    case fb::Type::Timestamp:
        return QDateTime(QDate::fromJulianDay(c.ints[row] / detail::msPerDay),
                         QTime::fromMSecsSinceStartOfDay(int(c.ints[row] % detail::msPerDay)));
    // The decimal is returned as a double, so digits beyond a double's precision are lost here.
    case fb::Type::Decimal: return double(c.ints[row]) / detail::pow10(c.scale);
    default: break;
    }
    switch (c.store) {
    case Store::Int: return qlonglong(c.ints[row]);
    case Store::Real: return c.reals[row];
    case Store::Text: return c.texts[row];
    }
    return {};
}

QVariant Dataset::lookupValue(const Column& c, int row) const
{
    const FieldDef& d = c.def;
    // Calculated fields are evaluated here too, with this dataset and the row. A missing function
    // yields null.
    if (d.kind == FieldDef::Kind::Calculated)
        return d.calculate ? d.calculate(*this, row) : QVariant();
    Dataset* src = d.lookupDataset;
    // Until the source dataset is open, the lookup reads as null.
    if (!src || !src->isActive())
        return {};
    const int kf = fieldIndex(d.keyField);
    if (kf < 0 || isNull(row, kf))
        return {};
    const int rf = src->fieldIndex(d.resultField);
    if (rf < 0)
        return {};
    int at = -1;
    // When the lookup key is the source's key field, the source's hash index is used. Otherwise
    // the source rows are scanned and the first row whose value equals this row's key by QVariant
    // comparison is taken.
    if (d.lookupKeyField.compare(src->keyField(), Qt::CaseInsensitive) == 0) {
        at = src->findKey(intValue(row, kf));
    } else {
        const int lk = src->fieldIndex(d.lookupKeyField);
        const QVariant key = value(row, kf);
        for (int r = 0; lk >= 0 && r < src->rowCount(); ++r)
            if (src->value(r, lk) == key) {
                at = r;
                break;
            }
    }
    return at < 0 ? QVariant() : src->value(at, rf);
}

bool Dataset::isNull(int row, int field) const
{
    const Column& c = fields_[size_t(field)];
    // A lookup or calculated field is null exactly when its computed value is, so the value is
    // computed just to test it.
    if (c.selectIndex < 0)
        return lookupValue(c, row).isNull();
    return c.nulls[size_t(row)];
}

QVariant Dataset::value(int row, int field) const
{
    const Column& c = fields_[size_t(field)];
    if (c.selectIndex < 0)
        return lookupValue(c, row);
    return cell(c, size_t(row));
}

qint64 Dataset::intValue(int row, int field) const
{
    const Column& c = fields_[size_t(field)];
    if (c.selectIndex < 0 || c.store != Store::Int || c.def.type == fb::Type::Decimal)
        return value(row, field).toLongLong();
    // A null cell reads as 0, since the vector slot keeps its placeholder.
    return c.nulls[size_t(row)] ? 0 : c.ints[size_t(row)];
}

double Dataset::doubleValue(int row, int field) const
{
    const Column& c = fields_[size_t(field)];
    if (c.selectIndex >= 0 && c.store == Store::Real)
        return c.nulls[size_t(row)] ? 0 : c.reals[size_t(row)];
    return value(row, field).toDouble();
}

QString Dataset::displayText(int row, int field) const
{
    const Column& c = fields_[size_t(field)];
    // Text cells are returned as stored; a null text reads as an empty string.
    if (c.selectIndex >= 0 && c.store == Store::Text)
        return c.texts[size_t(row)];
    const QVariant v = value(row, field);
    if (v.isNull())
        return {};
    switch (c.def.type) {
    case fb::Type::Date: return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case fb::Type::Time: return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    case fb::Type::Timestamp: return v.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    // Fixed notation with the column's scale as the precision argument.
    case fb::Type::Decimal: return QString::number(v.toDouble(), 'f', c.scale);
    case fb::Type::Float:
    // Floating values are shown with up to 15 significant digits.
    case fb::Type::Double: return QString::number(v.toDouble(), 'g', 15);
    default: return v.toString();
    }
}

int Dataset::findKey(qint64 key) const
{
    const int kf = fieldIndex(keyField_);
    if (kf < 0)
        return -1;
    // The hash is built lazily after each invalidation. Rows are walked backwards so that earlier
    // rows overwrite later ones: equal keys at rows 2 and 5 leave 2 in the hash. Null keys are
    // skipped.
    if (!keyIndexValid_) {
        keyIndex_.clear();
        keyIndex_.reserve(rows_);
        for (int r = rows_ - 1; r >= 0; --r) // first occurrence wins
            if (!isNull(r, kf))
                keyIndex_.insert(intValue(r, kf), r);
        keyIndexValid_ = true;
    }
    return keyIndex_.value(key, -1);
}

QVariant Dataset::fieldValue(int field) const
{
    if (state_ == State::Insert || state_ == State::Edit) {
        const Column& c = fields_[size_t(field)];
        // While editing, select columns come from the buffer, but lookup and calculated fields are
        // still computed from the stored row. While inserting, every field comes from the buffer.
        if (c.selectIndex >= 0 || state_ == State::Insert)
            return buffer_.value(field);
    }
    // With no current row or a negative field index, the result is null.
    if (cursor_ < 0 || field < 0)
        return {};
    return value(cursor_, field);
}

QVariant Dataset::fieldValue(const QString& name) const
{
    const int f = fieldIndex(name);
    return f < 0 ? QVariant() : fieldValue(f);
}

QVariant Dataset::oldValue(const QString& name) const
{
    const int f = fieldIndex(name);
    if (f < 0)
        return {};
    // old_ holds the values from before the edit. In browse state the current value serves as its
    // own old value.
    if (state_ == State::Insert || state_ == State::Edit)
        return old_.value(f);
    return fieldValue(f);
}

void Dataset::setFieldValue(const QString& name, const QVariant& v)
{
    if (state_ != State::Insert && state_ != State::Edit)
        throw Error(QStringLiteral("Запись не редактируется: значение поля «%1» не изменено").arg(name));
    const int f = requireField(name);
    // The buffer is indexed by field position; each change emits bufferChanged with that index.
    buffer_[f] = v;
    emit bufferChanged(f);
}

// --- cursor -------------------------------------------------------------------

void Dataset::requireBrowse() const
{
    // Cursor moves are refused while a row is being inserted or edited.
    if (state_ == State::Insert || state_ == State::Edit)
        throw Error(QStringLiteral("Сначала сохраните или отмените изменения записи"));
}

void Dataset::setCursor(int row)
{
    requireBrowse();
    // With no rows the cursor becomes -1. Otherwise it is clamped, so row 10 of 4 rows becomes 3
    // and -2 becomes 0.
    if (rows_ == 0)
        row = -1;
    else
        row = std::clamp(row, 0, rows_ - 1);
    cursor_ = row;
    // The signal and the hook fire even when the row does not change.
    emit scrolled(cursor_);
    if (afterScroll)
        afterScroll(*this);
}

void Dataset::first()
{
    requireBrowse();
    setCursor(0);
    // The flags are set after setCursor(), which leaves bof and eof untouched.
    bof_ = true;
    eof_ = rows_ == 0;
}

void Dataset::last()
{
    requireBrowse();
    setCursor(rows_ - 1);
    eof_ = true;
    bof_ = rows_ == 0;
}

void Dataset::next()
{
    requireBrowse();
    // At the last row the cursor stays and eof turns true. With 3 rows and the cursor at 2, atEnd
    // is true. An empty set (cursor -1, rows 0) is also at its end.
    const bool atEnd = cursor_ >= rows_ - 1;
    if (!atEnd)
        setCursor(cursor_ + 1);
    eof_ = atEnd;
    bof_ = rows_ == 0;
}

void Dataset::prior()
{
    requireBrowse();
    // At the first row, or with no rows, the cursor stays and bof turns true.
    const bool atStart = cursor_ <= 0;
    if (!atStart)
        setCursor(cursor_ - 1);
    bof_ = atStart;
    eof_ = rows_ == 0;
}

void Dataset::moveTo(int row)
{
    setCursor(row);
    // bof is true only when landing on row 0 or when the set is empty; eof only when it is empty.
    bof_ = rows_ == 0 || cursor_ == 0;
    eof_ = rows_ == 0;
}

bool Dataset::locate(const QStringList& names, const QVariantList& values)
{
    // An inactive dataset or mismatched lists give false, while an unknown field name throws Error
    // through requireField.
    if (!isActive() || names.size() != values.size() || names.isEmpty())
        return false;
    std::vector<int> idx;
    for (const QString& n : names)
        idx.push_back(requireField(n));
    // A search on the key field alone, with a value that converts to an integer, goes through the
    // hash index. A failed conversion falls back to the scan.
    if (idx.size() == 1 && fields_[size_t(idx[0])].def.name == keyField_ && !values[0].isNull()) {
        bool ok = false;
        const qint64 key = values[0].toLongLong(&ok);
        if (ok) {
            const int r = findKey(key);
            if (r < 0)
                return false;
            moveTo(r);
            return true;
        }
    }
    for (int r = 0; r < rows_; ++r) {
        bool match = true;
        for (size_t i = 0; i < idx.size() && match; ++i) {
            const QVariant v = value(r, idx[i]);
            const QVariant& want = values[qsizetype(i)];
            // Null matches only null, and texts compare as strings. Whole-number columns compare
            // by toLongLong, so the text "5" matches 5. Other types use QVariant equality.
            if (v.isNull() || want.isNull())
                match = v.isNull() && want.isNull();
            else if (fields_[size_t(idx[i])].store == Store::Text)
                match = v.toString() == want.toString();
            else if (fields_[size_t(idx[i])].store == Store::Int && isWholeNumber(fields_[size_t(idx[i])].def.type))
                match = v.toLongLong() == want.toLongLong();
            else
                match = v == want;
        }
        // The first matching row wins; with no match the cursor stays where it was.
        if (match) {
            moveTo(r);
            return true;
        }
    }
    return false;
}

} // namespace data
