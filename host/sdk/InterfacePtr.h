#pragma once
// Reference-holding smart pointer to one COM interface; the base of every typed
// wrapper of the support layer. It may be null; copying adds a reference.
#include <windows.h>
#include <unknwn.h>
#include <utility>

namespace pm {

template <class I>
class CInterfacePtr {
public:
    typedef I Interface;

    CInterfacePtr() : m_p(nullptr) {}
    CInterfacePtr(I* p) : m_p(p) { if (m_p) m_p->AddRef(); }
    CInterfacePtr(const CInterfacePtr& o) : m_p(o.m_p) { if (m_p) m_p->AddRef(); }
    CInterfacePtr(CInterfacePtr&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
    ~CInterfacePtr() { if (m_p) m_p->Release(); }

    CInterfacePtr& operator=(const CInterfacePtr& o)
    {
        CInterfacePtr(o).swap(*this);
        return *this;
    }
    CInterfacePtr& operator=(CInterfacePtr&& o) noexcept
    {
        CInterfacePtr(std::move(o)).swap(*this);
        return *this;
    }
    CInterfacePtr& operator=(I* p)
    {
        CInterfacePtr(p).swap(*this);
        return *this;
    }

    // Any object: QueryInterface for I (null when not supported).
    static CInterfacePtr Query(IUnknown* unknown)
    {
        CInterfacePtr r;
        if (unknown) unknown->QueryInterface(__uuidof(I), reinterpret_cast<void**>(&r.m_p));
        return r;
    }
    // Takes over a reference the caller already owns.
    static CInterfacePtr Adopt(I* p)
    {
        CInterfacePtr r;
        r.m_p = p;
        return r;
    }

    I* get() const { return m_p; }
    I* operator->() const { return m_p; }
    operator I*() const { return m_p; }
    // For an out-parameter: drops the held reference and returns the slot.
    I** Out()
    {
        reset();
        return &m_p;
    }
    void reset()
    {
        if (m_p) m_p->Release();
        m_p = nullptr;
    }
    // Hands out the held reference (the caller releases it).
    I* Detach()
    {
        I* p = m_p;
        m_p = nullptr;
        return p;
    }
    // Copies the pointer into an interface out-parameter with a reference added.
    HRESULT CopyTo(I** out) const
    {
        if (!out) return E_POINTER;
        *out = m_p;
        if (m_p) m_p->AddRef();
        return S_OK;
    }
    void swap(CInterfacePtr& o) noexcept { std::swap(m_p, o.m_p); }

protected:
    I* m_p;
};

}  // namespace pm
