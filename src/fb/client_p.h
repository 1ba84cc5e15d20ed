// Inside the client layer: the Firebird interfaces, the status holder that
// turns a failed call into ServerError, and the handles of an attachment
// and a transaction. Included by the layer's own sources only.
#pragma once

#include "fb/fb.h"

#include <firebird/Interface.h>
#include <ibase.h>

namespace fb {
namespace detail {

inline Firebird::IMaster* master()
{
    static Firebird::IMaster* m = Firebird::fb_get_master_interface();
    return m;
}

inline Firebird::IUtil* util()
{
    static Firebird::IUtil* u = master()->getUtilInterface();
    return u;
}

// A status holder for one call chain; raises ServerError when a call failed.
class Status {
public:
    Status() : st_(master()->getStatus()), w_(st_) {}
    ~Status() { st_->dispose(); }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;

    Firebird::CheckStatusWrapper* operator&() { return &w_; }
    Firebird::CheckStatusWrapper* get() { return &w_; }
    bool failed() { return w_.getState() & Firebird::IStatus::STATE_ERRORS; }
    void check()
    {
        if (failed())
            raise();
    }
    [[noreturn]] void raise();
    void clear() { w_.init(); }

private:
    Firebird::IStatus* st_;
    Firebird::CheckStatusWrapper w_;
};

// Server messages come in UTF-8 or, for texts carried from the database
// (user exceptions), in the connection code page.
QString decodeServerText(const QByteArray& bytes);

// DDL bodies use ":name" for their own variables; never rewrite them.
bool isDdl(const QString& sql);

inline QByteArray encodeSql(const QString& sql) { return toCp1251(sql); }

} // namespace detail

struct Attachment::Impl {
    Firebird::IAttachment* att = nullptr;
    ConnectParams params;
};

struct Transaction::Impl {
    Firebird::ITransaction* tra = nullptr;
};

} // namespace fb
