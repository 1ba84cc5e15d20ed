// Dataset's editing: insert, edit, post with its re-read of the row as the
// server keeps it, cancel and delete.
#include "data/dataset.h"
#include "data/dataset_p.h"

#include <QRegularExpression>

#include <cmath>

namespace data {

namespace {

// Null, invalid and whitespace-only strings count as empty, so "  " fails a required check while 0
// or false pass. Only QString values are trimmed.
bool isBlank(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return true;
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed().isEmpty();
    return false;
}

// Values compared as the server would: texts without trailing blanks,
// numbers by value.
bool sameValue(const QVariant& a, const QVariant& b)
{
    // Nulls and invalid values equal only each other, so a null against an empty string counts as
    // a difference.
    const bool an = a.isNull() || !a.isValid(), bn = b.isNull() || !b.isValid();
    if (an || bn)
        return an == bn;
    // If either side is a string, both are compared as text with trailing spaces cut. So "ab  "
    // equals "ab", but " ab" does not.
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString) {
        QString x = a.toString(), y = b.toString();
        while (x.endsWith(QLatin1Char(' ')))
            x.chop(1);
        while (y.endsWith(QLatin1Char(' ')))
            y.chop(1);
        return x == y;
    }
    // Values that both convert to double compare numerically, so an int 5 equals a double 5.0. A
    // date, time or timestamp on the left falls through to plain QVariant equality.
    bool okA = false, okB = false;
    const double da = a.toDouble(&okA), db = b.toDouble(&okB);
    if (okA && okB && a.typeId() != QMetaType::QDate && a.typeId() != QMetaType::QDateTime
        && a.typeId() != QMetaType::QTime)
        return da == db;
    return a == b;
}

} // namespace

// --- editing ------------------------------------------------------------------

void Dataset::setState(State s)
{
    // stateChanged is emitted only on a real change, so repeated calls with the same state stay
    // silent.
    if (state_ == s)
        return;
    state_ = s;
    emit stateChanged(s);
}

// Fills buffer_ with one value per field, all invalid for row -1 as insert passes it. The copy in
// old_ lets bindWrite send the values as read alongside the edited ones.
void Dataset::loadBuffer(int row)
{
    buffer_.clear();
    for (int f = 0; f < fieldCount(); ++f)
        buffer_.append(row < 0 ? QVariant() : value(row, f));
    old_ = buffer_;
}

// Allowed only in Browse on an active, writable dataset; anything else throws. The new row lives
// only in buffer_ until post stores it.
void Dataset::insert()
{
    if (!isActive())
        throw Error(QStringLiteral("Набор данных закрыт"));
    if (readOnly_)
        throw Error(QStringLiteral("Набор данных только для чтения"));
    if (state_ != State::Browse)
        throw Error(QStringLiteral("Сначала сохраните или отмените изменения записи"));
    loadBuffer(-1);
    editRow_ = -1;
    // With OnCreate the generator is advanced now, so the key is already in buffer_ while the user
    // edits.
    if (keyDraw_ == KeyDraw::OnCreate && !generator_.isEmpty()) {
        fb::Statement& g = statement(genSt_, QStringLiteral("select gen_id(%1, 1) from rdb$database").arg(generator_));
        g.execute();
        const int kf = fieldIndex(keyField_);
        if (kf >= 0)
            buffer_[kf] = g.value(0);
    }
    setState(State::Insert);
    // The hook runs once the state is Insert, so defaults it puts into buffer_ are seen by
    // checkRequired.
    if (onNewRecord)
        onNewRecord(*this);
    emit bufferChanged(-1);
}

// Calling edit while already editing keeps the pending changes instead of reloading them. Calling
// it during an insert throws.
void Dataset::edit()
{
    if (!isActive() || cursor_ < 0)
        throw Error(QStringLiteral("Нет текущей записи"));
    if (readOnly_)
        throw Error(QStringLiteral("Набор данных только для чтения"));
    if (state_ == State::Edit)
        return;
    if (state_ != State::Browse)
        throw Error(QStringLiteral("Сначала сохраните или отмените изменения записи"));
    loadBuffer(cursor_);
    editRow_ = cursor_;
    setState(State::Edit);
    emit bufferChanged(-1);
}

// Does nothing outside Insert and Edit. The stored columns need no undo because edits live only in
// buffer_.
void Dataset::cancel()
{
    if (state_ != State::Insert && state_ != State::Edit)
        return;
    buffer_.clear();
    old_.clear();
    editRow_ = -1;
    setState(State::Browse);
    emit bufferChanged(-1);
}

// Each parameter comes from one of three sources. A name like OLD_ID takes field ID's value from
// old_, so a where clause can name the row as it was read. If no field follows the prefix, the
// whole name is tried as a field. A field name takes buffer_'s value, and any other name falls
// back to params_.
void Dataset::bindWrite(fb::Statement& st)
{
    st.clearParams();
    for (const QString& name : st.paramNames()) {
        int f = -1;
        if (name.startsWith(QLatin1String("OLD_"))) {
            f = fieldIndex(name.mid(4));
            if (f >= 0) {
                st.set(name, old_.value(f));
                continue;
            }
        }
        f = fieldIndex(name);
        if (f >= 0)
            st.set(name, buffer_.value(f));
        else
            st.set(name, params_.value(name));
    }
}

// Posting a row runs in phases: the row's own checks, the write (insert or
// update), the re-read of the row as the server keeps it, and storing it in
// the columns. Nothing is stored until the server has said everything.
void Dataset::post()
{
    if (state_ != State::Insert && state_ != State::Edit)
        throw Error(QStringLiteral("Запись не редактируется"));
    // beforePost runs before the checks, so values it sets count. An exception from it aborts with
    // the row still in Insert or Edit.
    if (beforePost)
        beforePost(*this);
    const bool inserting = state_ == State::Insert;
    // Check failures and write errors throw before storePosted, so the state and buffer_ stay as
    // they were and the post can be retried.
    checkRequired(inserting);
    if (inserting)
        writeInserted();
    else
        writeUpdated();
    storePosted(inserting, refreshedBuffer());
}

void Dataset::checkRequired(bool inserting) const
{
    // Only fields that are both required and of kind Data are checked, against their value in
    // buffer_.
    const int kf = fieldIndex(keyField_);
    for (int f = 0; f < fieldCount(); ++f) {
        const FieldDef& d = fields_[size_t(f)].def;
        if (!d.required || d.kind != FieldDef::Kind::Data)
            continue;
        if (inserting && f == kf && keyDraw_ != KeyDraw::OnCreate)
            continue; // drawn on insert or given by the server
        if (isBlank(buffer_.value(f)))
            throw Error(QStringLiteral("Не заполнено обязательное поле «%1»").arg(d.displayLabel()));
    }
}

// The new key reaches buffer_ in one of two ways. If the statement does not bind the key, has a
// key field, has no returning clause and matches the insert ... values (...) form, " returning
// KEY" is appended and the key comes back from execute. If the statement binds the key and keys
// are drawn OnPost from a generator, a blank key is drawn just before the insert.
void Dataset::writeInserted()
{
    const int kf = fieldIndex(keyField_);
    QString text = sql_.insert;
    static const QRegularExpression valuesInsert(
        QStringLiteral("^\\s*insert\\s.*\\bvalues\\s*\\(.*\\)\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const fb::ParsedSql parsed = fb::parseNamedParams(text);
    const bool sendsKey = parsed.names.contains(keyField_);
    const bool wantsReturning = !sendsKey && kf >= 0
                                && !text.contains(QLatin1String("returning"), Qt::CaseInsensitive)
                                && valuesInsert.match(text).hasMatch();
    if (wantsReturning)
        text += QStringLiteral(" returning ") + keyField_;
    if (sendsKey && keyDraw_ == KeyDraw::OnPost && !generator_.isEmpty() && isBlank(buffer_.value(kf))) {
        fb::Statement& g = statement(genSt_, QStringLiteral("select gen_id(%1, 1) from rdb$database").arg(generator_));
        g.execute();
        buffer_[kf] = g.value(0);
    }
    fb::Statement& st = statement(insertSt_, text);
    bindWrite(st);
    st.execute();
    // The key is taken back only when the appended returning actually produced a column.
    if (wantsReturning && st.columnCount() > 0)
        buffer_[kf] = st.value(0);
}

void Dataset::writeUpdated()
{
    // OLD_ parameters bind from old_, which rebaseEdit replaces with the server's values after a
    // conflict, so a later post can match the row.
    fb::Statement& st = statement(updateSt_, sql_.update);
    bindWrite(st);
    st.execute();
    // The update names the row by its key and the values it was read with:
    // nothing matched when another user changed or deleted it meanwhile.
    if (st.affectedRows() == 0)
        throw RowChanged();
}

// Falls back to buffer_ as posted when the row cannot be re-read, so storePosted always has values
// to store.
QVariantList Dataset::refreshedBuffer()
{
    // Re-read the row as the server keeps it (defaults, trigger values).
    QVariantList refreshed;
    if (!readServerRow(buffer_, refreshed))
        return buffer_;
    return refreshed;
}

// Returns false and leaves out untouched in several cases: no refresh SQL, no key field, a null
// key in source, or a query that returns no row. Parameters bind as in bindWrite but from source.
// OLD_ names take old_ and fall back to source where old_ has no value, as in refreshCurrent,
// where old_ is empty.
bool Dataset::readServerRow(const QVariantList& source, QVariantList& out)
{
    const int kf = fieldIndex(keyField_);
    if (sql_.refresh.trimmed().isEmpty() || kf < 0 || source.value(kf).isNull())
        return false;
    fb::Statement& rs = statement(refreshSt_, sql_.refresh);
    rs.clearParams();
    for (const QString& name : rs.paramNames()) {
        if (name.startsWith(QLatin1String("OLD_")) && fieldIndex(name.mid(4)) >= 0)
            rs.set(name, old_.value(fieldIndex(name.mid(4)), source.value(fieldIndex(name.mid(4)))));
        else if (fieldIndex(name) >= 0)
            rs.set(name, source.value(fieldIndex(name)));
        else
            rs.set(name, params_.value(name));
    }
    rs.open();
    if (!rs.fetch())
        return false;
    // out starts as a copy of source, so fields the refresh query does not return keep their
    // source values.
    out = source;
    for (int i = 0; i < rs.columnCount(); ++i) {
        const fb::Column& col = rs.columns()[size_t(i)];
        // Columns match fields by alias, else by name. Only fields read by the select (selectIndex
        // >= 0) are taken.
        const int f = fieldIndex(col.alias.isEmpty() ? col.name : col.alias);
        if (f < 0 || fields_[size_t(f)].selectIndex < 0)
            continue;
        QVariant v = rs.value(i);
        // Char values lose their trailing pad spaces, the same form sameValue compares by.
        if (col.type == fb::Type::Char && !v.isNull()) {
            QString t = v.toString();
            while (t.endsWith(QLatin1Char(' ')))
                t.chop(1);
            v = t;
        }
        out[f] = v;
    }
    rs.close();
    return true;
}

// Meant for Edit after RowChanged: it re-reads the row by the values it was read with. An
// unchanged field takes the server's value, while a field the user changed keeps the edit. old_
// becomes the server's row, so the next update's OLD_ parameters match. Names of fields the server
// changed go to theirs. Returns false when the row cannot be read, leaving the buffer as it was.
bool Dataset::rebaseEdit(QStringList* theirs)
{
    if (state_ != State::Edit || editRow_ < 0)
        throw Error(QStringLiteral("Запись не редактируется"));
    QVariantList server;
    if (!readServerRow(old_, server))
        return false;
    if (theirs)
        theirs->clear();
    for (int f = 0; f < fieldCount(); ++f) {
        Column& c = fields_[size_t(f)];
        if (c.selectIndex < 0)
            continue;
        const bool mine = !sameValue(buffer_.value(f), old_.value(f));
        if (!sameValue(server.value(f), old_.value(f)) && theirs)
            *theirs << c.def.name;
        if (!mine)
            buffer_[f] = server.value(f);
        old_[f] = server.value(f);
        // The stored row is updated to the server's values too. The key index is invalidated
        // afterwards, since the key may be among them.
        setCell(c, size_t(editRow_), server.value(f));
    }
    invalidateKeyIndex();
    emit rowChanged(editRow_);
    emit bufferChanged(-1);
    return true;
}

// Whenever readServerRow returns false, including when the server no longer has the row, the row
// is dropped and false is returned.
bool Dataset::refreshCurrent()
{
    requireBrowse();
    if (!isActive() || cursor_ < 0)
        return false;
    QVariantList current;
    for (int f = 0; f < fieldCount(); ++f)
        current.append(value(cursor_, f));
    QVariantList server;
    const int row = cursor_;
    if (!readServerRow(current, server)) {
        dropRow(row);
        return false;
    }
    for (int f = 0; f < fieldCount(); ++f) {
        Column& c = fields_[size_t(f)];
        if (c.selectIndex >= 0)
            setCell(c, size_t(row), server.value(f));
    }
    invalidateKeyIndex();
    emit rowChanged(row);
    setCursor(row);
    return true;
}

// On insert, every column gets a placeholder cell at index rows_ (zero or empty text, marked
// null), and rowAboutToBeInserted goes out before the columns grow. Only selected fields are then
// set from the refreshed values. Other fields keep their placeholder or their old value.
void Dataset::storePosted(bool inserting, const QVariantList& refreshed)
{
    int row = editRow_;
    if (inserting) {
        row = rows_;
        emit rowAboutToBeInserted(row);
        for (auto& c : fields_) {
            switch (c.store) {
            case Store::Int: c.ints.push_back(0); break;
            case Store::Real: c.reals.push_back(0); break;
            case Store::Text: c.texts.emplace_back(); break;
            }
            c.nulls.push_back(true);
        }
        ++rows_;
    }
    for (int f = 0; f < fieldCount(); ++f) {
        Column& c = fields_[size_t(f)];
        if (c.selectIndex >= 0)
            setCell(c, size_t(row), refreshed.value(f));
    }
    invalidateKeyIndex();
    buffer_.clear();
    old_.clear();
    editRow_ = -1;
    // state_ is set directly, so stateChanged follows rowInserted or rowChanged instead of
    // preceding it.
    state_ = State::Browse;
    if (inserting)
        emit rowInserted(row);
    else
        emit rowChanged(row);
    emit stateChanged(state_);
    setCursor(row);
}

void Dataset::setCell(Column& c, size_t row, const QVariant& v)
{
    // A null or invalid value only sets the null flag; the previous number or text stays in the
    // cell.
    c.nulls[row] = v.isNull() || !v.isValid();
    if (c.nulls[row])
        return;
    switch (c.def.type) {
    case fb::Type::Date: c.ints[row] = v.toDate().toJulianDay(); return;
    case fb::Type::Time: c.ints[row] = v.toTime().msecsSinceStartOfDay(); return;
    case fb::Type::Timestamp: {
        const QDateTime dt = v.toDateTime();
        c.ints[row] = dt.date().toJulianDay() * detail::msPerDay + dt.time().msecsSinceStartOfDay();
        return;
    }
    // llround absorbs binary error: 0.29 at scale 2 multiplies to 28.999999999999996 but still
    // stores 29.
    case fb::Type::Decimal: c.ints[row] = qint64(std::llround(v.toDouble() * detail::pow10(c.scale))); return;
    default: break;
    }
    switch (c.store) {
    case Store::Int: c.ints[row] = v.toLongLong(); break;
    case Store::Real: c.reals[row] = v.toDouble(); break;
    case Store::Text: c.texts[row] = v.toString(); break;
    }
}

// Allowed only in Browse with a current row. The row stays in the columns unless the delete
// matched a row on the server.
void Dataset::remove()
{
    if (!isActive() || cursor_ < 0)
        throw Error(QStringLiteral("Нет текущей записи"));
    if (readOnly_)
        throw Error(QStringLiteral("Набор данных только для чтения"));
    if (state_ != State::Browse)
        throw Error(QStringLiteral("Сначала сохраните или отмените изменения записи"));
    fb::Statement& st = statement(deleteSt_, sql_.remove);
    // buffer_ and old_ are filled from the current row so bindWrite can bind the key and OLD_
    // parameters. Both are cleared on every path, including an exception from binding or
    // execution.
    loadBuffer(cursor_);
    try {
        bindWrite(st);
        st.execute();
    } catch (...) {
        buffer_.clear();
        old_.clear();
        throw;
    }
    buffer_.clear();
    old_.clear();
    // As with an update: the row as it was read is no longer there.
    if (st.affectedRows() == 0)
        throw RowChanged();
    dropRow(cursor_);
}

// Erases index row from every column and its null flags. The cursor then stays on the same index,
// or moves to the new last row when the last one went. Removing row 2 of 3 moves it to 1, and
// removing the only row moves it to -1.
void Dataset::dropRow(int row)
{
    emit rowAboutToBeRemoved(row);
    for (auto& c : fields_) {
        switch (c.store) {
        case Store::Int: c.ints.erase(c.ints.begin() + row); break;
        case Store::Real: c.reals.erase(c.reals.begin() + row); break;
        case Store::Text: c.texts.erase(c.texts.begin() + row); break;
        }
        c.nulls.erase(c.nulls.begin() + row);
    }
    --rows_;
    invalidateKeyIndex();
    emit rowRemoved(row);
    moveTo(row < rows_ ? row : rows_ - 1);
}

} // namespace data
