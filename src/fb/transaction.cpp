// A transaction on one attachment with its options, started on demand;
// the destructor rolls back what is still active.
#include "fb/client_p.h"

using namespace Firebird;

namespace fb {

using detail::Status;
using detail::util;

Transaction::Transaction(Attachment& att, TransactionOptions options)
    : att_(att), options_(options), d(std::make_unique<Impl>())
{
}

Transaction::~Transaction() { rollbackQuietly(); }

void Transaction::start()
{
    if (d->tra)
        return;
    if (!att_.isConnected())
        throw Error(QStringLiteral("Нет подключения к базе данных"));
    Status st;
    IXpbBuilder* tpb = util()->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0);
    st.check();
    switch (options_.isolation) {
    case TransactionOptions::Isolation::ReadCommitted:
        tpb->insertTag(&st, isc_tpb_read_committed);
        tpb->insertTag(&st, options_.recVersion ? isc_tpb_rec_version : isc_tpb_no_rec_version);
        break;
    case TransactionOptions::Isolation::Snapshot:
        tpb->insertTag(&st, isc_tpb_concurrency);
        break;
    case TransactionOptions::Isolation::Consistency:
        tpb->insertTag(&st, isc_tpb_consistency);
        break;
    }
    if (options_.wait) {
        tpb->insertTag(&st, isc_tpb_wait);
        if (options_.lockTimeout > 0)
            tpb->insertInt(&st, isc_tpb_lock_timeout, options_.lockTimeout);
    } else {
        tpb->insertTag(&st, isc_tpb_nowait);
    }
    tpb->insertTag(&st, options_.readOnly ? isc_tpb_read : isc_tpb_write);
    st.check();
    ITransaction* tra = att_.impl()->att->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st));
    tpb->dispose();
    st.check();
    d->tra = tra;
}

bool Transaction::isActive() const { return d->tra != nullptr; }

void Transaction::commit()
{
    if (!d->tra)
        return;
    Status st;
    d->tra->commit(&st);
    st.check();
    d->tra = nullptr;
}

void Transaction::commitRetaining()
{
    if (!d->tra)
        return;
    Status st;
    d->tra->commitRetaining(&st);
    st.check();
}

void Transaction::rollback()
{
    if (!d->tra)
        return;
    Status st;
    d->tra->rollback(&st);
    st.check();
    d->tra = nullptr;
}

void Transaction::rollbackRetaining()
{
    if (!d->tra)
        return;
    Status st;
    d->tra->rollbackRetaining(&st);
    st.check();
}

void Transaction::rollbackQuietly() noexcept
{
    if (!d || !d->tra)
        return;
    Status st;
    d->tra->rollback(st.get());
    if (st.get()->getState() & IStatus::STATE_ERRORS)
        d->tra->release(); // the attachment is gone already
    d->tra = nullptr;
}

} // namespace fb
