#include "framework/unitofwork.h"

#include "connection/dm.h"
#include "fb/fb.h"

fb::Transaction* UnitOfWork::editTransaction()
{
    TDM* dm = TDM::instance();
    return dm && dm->isConnected() ? &dm->IBEditTrans() : nullptr;
}

UnitOfWork::UnitOfWork() : UnitOfWork(editTransaction()) {}

UnitOfWork::UnitOfWork(fb::Transaction* transaction) : tr_(transaction)
{
    if (tr_)
        tr_->start(); // no-op when active
}

void UnitOfWork::commit()
{
    commitSoFar();
    done_ = true;
}

void UnitOfWork::commitSoFar()
{
    if (tr_ && tr_->isActive())
        tr_->commitRetaining();
}

void UnitOfWork::rollback()
{
    if (tr_ && tr_->isActive())
        tr_->rollbackRetaining();
}

void UnitOfWork::rollbackQuietly() noexcept
{
    try {
        rollback();
    } catch (...) {
        // Nothing more can be done here; the failure that brought us here is
        // the one the user sees.
    }
}

UnitOfWork::~UnitOfWork() noexcept
{
    if (!done_)
        rollbackQuietly();
}
