// An attachment to one database: connect, create, detach, drop, and
// statements run without preparing them for reuse.
#include "fb/client_p.h"

using namespace Firebird;

namespace fb {

using detail::master;
using detail::Status;
using detail::util;

Attachment::Attachment() : d(std::make_unique<Impl>()) {}
Attachment::~Attachment() { close(); }
// A moved-from object holds a null d, which close and isConnected check for, so destroying it does
// nothing.
Attachment::Attachment(Attachment&&) noexcept = default;
// The target's own connection is closed before taking over, and self-assignment is skipped so an
// object never closes itself.
Attachment& Attachment::operator=(Attachment&& o) noexcept
{
    if (this != &o) {
        close();
        d = std::move(o.d);
    }
    return *this;
}

namespace {
IXpbBuilder* buildDpb(Status& st, const ConnectParams& p)
{
    IXpbBuilder* dpb = util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    st.check();
    // The charset name goes as Latin-1 bytes, user, password and role in CP1251.
    dpb->insertString(&st, isc_dpb_lc_ctype, p.charset.toLatin1().constData());
    dpb->insertString(&st, isc_dpb_user_name, toCp1251(p.user).constData());
    dpb->insertString(&st, isc_dpb_password, toCp1251(p.password).constData());
    if (!p.role.isEmpty())
        dpb->insertString(&st, isc_dpb_sql_role_name, toCp1251(p.role).constData());
    // A negative forcedWrites leaves the database's setting alone; cache and page buffers are sent
    // only when positive.
    if (p.forcedWrites >= 0)
        dpb->insertInt(&st, isc_dpb_force_write, p.forcedWrites ? 1 : 0);
    if (p.cachePages > 0)
        dpb->insertInt(&st, isc_dpb_num_buffers, p.cachePages);
    if (p.setPageBuffers > 0)
        dpb->insertInt(&st, isc_dpb_set_page_buffers, p.setPageBuffers);
    st.check();
    return dpb;
}
} // namespace

void Attachment::connect(const ConnectParams& params)
{
    close();
    Status st;
    IXpbBuilder* dpb = buildDpb(st, params);
    const QByteArray path = params.database.toLocal8Bit();
    IProvider* prov = master()->getDispatcher();
    IAttachment* att = prov->attachDatabase(&st, path.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    // The builder and provider are released before the status is checked, so a failed attach
    // throws without leaking them.
    dpb->dispose();
    prov->release();
    st.check();
    // d->att is set only after the check passes, so a failed connect leaves the object
    // unconnected, its earlier connection already closed.
    d->att = att;
    d->params = params;
}

void Attachment::create(const ConnectParams& params, int pageSize, bool forcedWrites)
{
    close();
    Status st;
    ConnectParams plain = params;
    // buildDpb then adds no force_write, so the item appears once, from create's own argument; the
    // stored params keep the caller's value.
    plain.forcedWrites = -1; // given below
    IXpbBuilder* dpb = buildDpb(st, plain);
    // Dialect 3, the page size and the WIN1251 default character set only take effect when the
    // database is created.
    dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
    dpb->insertInt(&st, isc_dpb_page_size, pageSize);
    dpb->insertString(&st, isc_dpb_set_db_charset, "WIN1251");
    dpb->insertInt(&st, isc_dpb_force_write, forcedWrites ? 1 : 0);
    st.check();
    const QByteArray path = params.database.toLocal8Bit();
    IProvider* prov = master()->getDispatcher();
    IAttachment* att = prov->createDatabase(&st, path.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    dpb->dispose();
    prov->release();
    st.check();
    d->att = att;
    d->params = params;
}

void Attachment::close() noexcept
{
    if (!d || !d->att)
        return;
    Status st;
    d->att->detach(st.get());
    if (st.get()->getState() & IStatus::STATE_ERRORS) {
        // Open transactions or statements keep it busy: drop them with it.
        st.clear();
        d->att->release();
    }
    d->att = nullptr;
}

void Attachment::dropDatabase()
{
    if (!d->att)
        throw Error(QStringLiteral("Нет подключения к базе данных"));
    Status st;
    d->att->dropDatabase(&st);
    st.check();
    // The dropped database leaves nothing to detach, so the pointer is cleared and close does
    // nothing.
    d->att = nullptr;
}

bool Attachment::isConnected() const { return d && d->att; }
const ConnectParams& Attachment::params() const { return d->params; }

void Attachment::executeImmediate(Transaction& tr, const QString& sql)
{
    tr.start();
    Status st;
    const QByteArray text = detail::encodeSql(sql);
    // Run once with no input or output parameters and nothing kept prepared; the transaction is
    // started just above, so callers may pass one not yet started.
    d->att->execute(&st, tr.impl()->tra, 0, text.constData(), SQL_DIALECT_V6, nullptr, nullptr, nullptr, nullptr);
    st.check();
}

void Attachment::cancelRunning() noexcept
{
    if (!d || !d->att)
        return;
    Status st;
    // fb_cancel_raise makes the operation running on this attachment fail; the status is never
    // checked, so this never throws.
    d->att->cancelOperation(&st, fb_cancel_raise); // "nothing to cancel" is no error here
}

} // namespace fb
