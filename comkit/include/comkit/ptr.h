// comkit::ComPtr<T>: a reference-holding interface pointer.
#pragma once
#include <windows.h>
#include <unknwn.h>
#include <cstddef>
#include <utility>

namespace comkit {

template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Adds a reference (use Attach to take one over).
    ComPtr(T* p) : p_(p) {
        if (p_) p_->AddRef();
    }
    ComPtr(const ComPtr& o) : ComPtr(o.p_) {}
    ComPtr(ComPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    ~ComPtr() { Reset(); }

    ComPtr& operator=(const ComPtr& o) {
        if (o.p_) o.p_->AddRef();
        Reset();
        p_ = o.p_;
        return *this;
    }
    ComPtr& operator=(ComPtr&& o) noexcept {
        if (this != &o) {
            Reset();
            p_ = o.p_;
            o.p_ = nullptr;
        }
        return *this;
    }
    ComPtr& operator=(T* p) { return *this = ComPtr(p); }
    ComPtr& operator=(std::nullptr_t) {
        Reset();
        return *this;
    }

    T* Get() const { return p_; }
    T* operator->() const { return p_; }
    operator T*() const { return p_; }

    // For out-parameters: releases what is held and hands out the slot.
    T** ReleaseAndGetAddressOf() {
        Reset();
        return &p_;
    }
    T** GetAddressOf() { return &p_; }

    void Reset() {
        if (p_) {
            T* p = p_;
            p_ = nullptr;
            p->Release();
        }
    }
    // Takes over a reference without adding one.
    void Attach(T* p) {
        Reset();
        p_ = p;
    }
    // Gives up the reference without releasing it.
    T* Detach() {
        T* p = p_;
        p_ = nullptr;
        return p;
    }
    // Hands out the pointer with a reference added (E_POINTER for a null out).
    HRESULT CopyTo(T** out) const {
        if (!out) return E_POINTER;
        *out = p_;
        if (p_) p_->AddRef();
        return S_OK;
    }
    // QueryInterface into another smart pointer.
    template <class U>
    HRESULT As(ComPtr<U>* out) const {
        if (!out) return E_POINTER;
        if (!p_) {
            out->Reset();
            return E_NOINTERFACE;
        }
        return p_->QueryInterface(__uuidof(U), reinterpret_cast<void**>(out->ReleaseAndGetAddressOf()));
    }
    // QueryInterface; null when the object lacks the interface.
    template <class U>
    ComPtr<U> Query() const {
        ComPtr<U> out;
        As(&out);
        return out;
    }

private:
    T* p_ = nullptr;
};

// QueryInterface on any pointer (null in, null out).
template <class U>
ComPtr<U> Query(IUnknown* from) {
    ComPtr<U> out;
    if (from) from->QueryInterface(__uuidof(U), reinterpret_cast<void**>(out.ReleaseAndGetAddressOf()));
    return out;
}

// True when both pointers belong to the same COM object (compares identities).
inline bool SameObject(IUnknown* a, IUnknown* b) {
    if (!a || !b) return a == b;
    ComPtr<IUnknown> ia = Query<IUnknown>(a), ib = Query<IUnknown>(b);
    return ia.Get() == ib.Get();
}

}  // namespace comkit
