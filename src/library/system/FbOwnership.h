#pragma once
// Ownership of Firebird 3 OO API objects, one type per release rule:
//  - FbRef:      reference counted; the owner calls release() once (statements,
//                metadata, metadata builders, providers).
//  - FbDisposed: not counted; the owner calls dispose() once (status, XPB builders).
//  - FbEnding:   an object whose ending call (commit, rollback, close, cancel, detach,
//                free) releases it when that call succeeds; after a failed ending
//                call, or when it is never ended, the owner still releases it.
// Raw pointers handed out by get() are borrowed and never released by the borrower.
#include <firebird/Interface.h>

#include <utility>

namespace fb {

Firebird::IMaster* master();

// A status for one call sequence; failures are thrown as Firebird::FbException.
class Status {
public:
    Status() : FStatus(master()->getStatus()), FWrapper(FStatus) {}
    ~Status() { FStatus->dispose(); }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;
    Firebird::ThrowStatusWrapper* operator&() { return &FWrapper; }

private:
    Firebird::IStatus* FStatus;
    Firebird::ThrowStatusWrapper FWrapper;
};

template <class T>
class FbRef {
public:
    FbRef() = default;
    explicit FbRef(T* p) : FPtr(p) {}
    ~FbRef() { reset(); }
    FbRef(FbRef&& o) noexcept : FPtr(std::exchange(o.FPtr, nullptr)) {}
    FbRef& operator=(FbRef&& o) noexcept {
        if (this != &o) {
            reset();
            FPtr = std::exchange(o.FPtr, nullptr);
        }
        return *this;
    }
    FbRef(const FbRef&) = delete;
    FbRef& operator=(const FbRef&) = delete;

    void reset(T* p = nullptr) {
        if (FPtr) FPtr->release();
        FPtr = p;
    }
    T* get() const { return FPtr; }
    T* operator->() const { return FPtr; }
    explicit operator bool() const { return FPtr != nullptr; }

private:
    T* FPtr = nullptr;
};

template <class T>
class FbDisposed {
public:
    explicit FbDisposed(T* p) : FPtr(p) {}
    ~FbDisposed() {
        if (FPtr) FPtr->dispose();
    }
    FbDisposed(const FbDisposed&) = delete;
    FbDisposed& operator=(const FbDisposed&) = delete;
    T* get() const { return FPtr; }
    T* operator->() const { return FPtr; }

private:
    T* FPtr;
};

// Abandon is the ending call made when the owner goes without ending the object
// (rollback for a transaction, close for a result set, detach for an attachment).
template <class T, void (*Abandon)(T*, Firebird::ThrowStatusWrapper*)>
class FbEnding {
public:
    FbEnding() = default;
    explicit FbEnding(T* p) : FPtr(p) {}
    ~FbEnding() { abandon(); }
    FbEnding(FbEnding&& o) noexcept : FPtr(std::exchange(o.FPtr, nullptr)) {}
    FbEnding& operator=(FbEnding&& o) noexcept {
        if (this != &o) {
            abandon();
            FPtr = std::exchange(o.FPtr, nullptr);
        }
        return *this;
    }
    FbEnding(const FbEnding&) = delete;
    FbEnding& operator=(const FbEnding&) = delete;

    T* get() const { return FPtr; }
    T* operator->() const { return FPtr; }
    explicit operator bool() const { return FPtr != nullptr; }

    // Runs the ending call f(object, status). On success the object is gone; on
    // failure it stays owned (released later) and the FbException propagates.
    template <class F>
    void end(F&& f) {
        if (!FPtr) return;
        Status st;
        f(FPtr, &st);
        FPtr = nullptr;
    }

    // The abandon call; an object that refuses it is released without it. Never throws.
    void abandon() noexcept {
        if (!FPtr) return;
        T* p = std::exchange(FPtr, nullptr);
        try {
            Status st;
            Abandon(p, &st);
            return;
        } catch (...) {
        }
        p->release();
    }

private:
    T* FPtr = nullptr;
};

namespace detail {
inline void rollback(Firebird::ITransaction* t, Firebird::ThrowStatusWrapper* s) { t->rollback(s); }
inline void closeCursor(Firebird::IResultSet* r, Firebird::ThrowStatusWrapper* s) { r->close(s); }
inline void closeBlob(Firebird::IBlob* b, Firebird::ThrowStatusWrapper* s) { b->close(s); }
inline void cancelBlob(Firebird::IBlob* b, Firebird::ThrowStatusWrapper* s) { b->cancel(s); }
inline void detach(Firebird::IAttachment* a, Firebird::ThrowStatusWrapper* s) { a->detach(s); }
} // namespace detail

using Transaction = FbEnding<Firebird::ITransaction, detail::rollback>;
using Cursor = FbEnding<Firebird::IResultSet, detail::closeCursor>;
using BlobReader = FbEnding<Firebird::IBlob, detail::closeBlob>;
using BlobWriter = FbEnding<Firebird::IBlob, detail::cancelBlob>;
using Attachment = FbEnding<Firebird::IAttachment, detail::detach>;

} // namespace fb
