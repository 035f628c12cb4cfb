// OLE drag and drop helpers.
#include <pmutils/DragDrop.h>
#include <pmutils/Log.h>
#include <shlobj.h>
#include <cstring>
#include <exception>

// ---------------------------------------------------------------- CDataObject

CDataObject::CDataObject() : m_refs(1), m_items(new std::vector<Item>) {}

CDataObject::~CDataObject() {
    // The object owns the blocks it holds, so whatever is still cached when the last reference
    // goes is freed here.
    for (auto& i : *m_items) GlobalFree(i.block);
    delete m_items;
}

// Takes ownership of the block when it returns true, and keeps at most one entry per format: a
// second block for the same format replaces and frees the first. It returns false only for a null
// block.
bool CDataObject::CacheData(CLIPFORMAT format, HGLOBAL block) {
    if (!block) return false;
    for (auto& i : *m_items)
        if (i.format == format) {
            // Caching the handle already held must not free it, or the entry would point at
            // released memory.
            if (i.block != block) GlobalFree(i.block);
            i.block = block;
            return true;
        }
    m_items->push_back(Item{format, block});
    return true;
}

STDMETHODIMP CDataObject::QueryInterface(REFIID riid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDataObject)) {
        *out = static_cast<IDataObject*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}
STDMETHODIMP_(ULONG) CDataObject::AddRef() { return InterlockedIncrement(&m_refs); }
STDMETHODIMP_(ULONG) CDataObject::Release() {
    // The count is kept in a local because the object, and m_refs with it, may be gone by the time
    // the value is returned.
    LONG r = InterlockedDecrement(&m_refs);
    if (r == 0) delete this;
    return r;
}

static bool Matches(const FORMATETC* f) {
    // tymed is a bit mask, so a request offering several media passes as long as memory is among
    // them: TYMED_HGLOBAL | TYMED_ISTREAM is 1 | 4 = 5, and 5 & 1 is not zero. An lindex of -1
    // means the whole content; 0 is accepted as the same thing.
    return (f->tymed & TYMED_HGLOBAL) && f->dwAspect == DVASPECT_CONTENT && (f->lindex == -1 || f->lindex == 0);
}

STDMETHODIMP CDataObject::GetData(FORMATETC* format, STGMEDIUM* medium) {
    if (!format || !medium) return E_INVALIDARG;
    // Cleared before the format checks, so a caller that gets an error is left with an empty
    // medium and not with stale handles.
    ZeroMemory(medium, sizeof *medium);
    if (!Matches(format)) return DV_E_FORMATETC;
    for (auto& i : *m_items) {
        if (i.format != format->cfFormat) continue;
        SIZE_T size = GlobalSize(i.block);
        // The receiver gets a copy of its own, which lets the cached block serve further GetData
        // calls. GlobalSize may report more than was first asked for, so the copy can carry some
        // extra bytes at its end.
        HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
        if (!copy) return E_OUTOFMEMORY;
        void* src = GlobalLock(i.block);
        void* dst = GlobalLock(copy);
        if (src && dst) memcpy(dst, src, size);
        if (dst) GlobalUnlock(copy);
        if (src) GlobalUnlock(i.block);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = copy;
        // With no release object, ReleaseStgMedium frees the memory itself, which makes the
        // receiver the owner of the copy.
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    return DV_E_FORMATETC;
}

STDMETHODIMP CDataObject::GetDataHere(FORMATETC*, STGMEDIUM*) { return E_NOTIMPL; }

STDMETHODIMP CDataObject::QueryGetData(FORMATETC* format) {
    if (!format) return E_INVALIDARG;
    if (!Matches(format)) return DV_E_FORMATETC;
    for (auto& i : *m_items)
        if (i.format == format->cfFormat) return S_OK;
    return DV_E_FORMATETC;
}

STDMETHODIMP CDataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) {
    // COM callers may look at ptd even after an error, so it is set to null although the call is
    // not implemented.
    if (out) out->ptd = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP CDataObject::SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) {
    if (!format || !medium || medium->tymed != TYMED_HGLOBAL || !medium->hGlobal) return E_INVALIDARG;
    HGLOBAL block = medium->hGlobal;
    // Without release the caller keeps its block and a copy is cached; with release the caller's
    // own handle goes into the cache and belongs to this object from then on. On the error returns
    // nothing is taken over, so the caller still owns its medium.
    if (!release) {
        SIZE_T size = GlobalSize(block);
        HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
        if (!copy) return E_OUTOFMEMORY;
        void* src = GlobalLock(block);
        void* dst = GlobalLock(copy);
        if (src && dst) memcpy(dst, src, size);
        if (dst) GlobalUnlock(copy);
        if (src) GlobalUnlock(block);
        block = copy;
    }
    CacheData(format->cfFormat, block);
    return S_OK;
}

STDMETHODIMP CDataObject::EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (direction != DATADIR_GET) return E_NOTIMPL;
    // Lists the cached formats in the order they were first added. Each entry describes itself
    // with the aspect, index and medium that Matches accepts, so a format taken from the
    // enumerator can be passed straight to GetData.
    std::vector<FORMATETC> formats;
    for (auto& i : *m_items) formats.push_back(FORMATETC{i.format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL});
    // The enumerator works on its own copy of the array, so the local vector may go away on
    // return.
    return SHCreateStdEnumFmtEtc((UINT)formats.size(), formats.empty() ? nullptr : formats.data(), out);
}

STDMETHODIMP CDataObject::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) { return OLE_E_ADVISENOTSUPPORTED; }
STDMETHODIMP CDataObject::DUnadvise(DWORD) { return OLE_E_ADVISENOTSUPPORTED; }
STDMETHODIMP CDataObject::EnumDAdvise(IEnumSTATDATA**) { return OLE_E_ADVISENOTSUPPORTED; }

// ---------------------------------------------------------------- CDropSource

CDropSource::CDropSource() : m_refs(1) {}
CDropSource::~CDropSource() {}

STDMETHODIMP CDropSource::QueryInterface(REFIID riid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDropSource)) {
        *out = static_cast<IDropSource*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}
STDMETHODIMP_(ULONG) CDropSource::AddRef() { return InterlockedIncrement(&m_refs); }
STDMETHODIMP_(ULONG) CDropSource::Release() {
    LONG r = InterlockedDecrement(&m_refs);
    if (r == 0) delete this;
    return r;
}

// Escape is tested first, so it cancels even if the button is released at the same moment.
// Otherwise the left button decides: with only Ctrl held, keys is 8, and 8 & MK_LBUTTON (1) is 0,
// which means drop.
STDMETHODIMP CDropSource::QueryContinueDrag(BOOL escape, DWORD keys) {
    if (escape) return DRAGDROP_S_CANCEL;
    if (!(keys & MK_LBUTTON)) return DRAGDROP_S_DROP;
    return S_OK;
}

STDMETHODIMP CDropSource::GiveFeedback(DWORD) { return DRAGDROP_S_USEDEFAULTCURSORS; }

// Tells a click from a drag: it runs its own message loop until the pointer leaves the area (true)
// or something ends the attempt (false). It is meant to be called while the button is down, and it
// blocks until then. The area is the given client rectangle or, without one, a box around the
// pointer.
bool CDropSource::OnBeginDrag(HWND window, const RECT* rect) {
    if (!window) return false;
    RECT area;
    if (rect) {
        area = *rect;
        // A RECT is read as two points here. It has to be in screen coordinates because the loop
        // compares it with GetCursorPos.
        MapWindowPoints(window, nullptr, (POINT*)&area, 2);
    } else {
        POINT p;
        GetCursorPos(&p);
        int cx = GetSystemMetrics(SM_CXDRAG), cy = GetSystemMetrics(SM_CYDRAG);
        // With a drag width of 4 and the pointer at x = 100 the area runs from 96 to 104. PtInRect
        // leaves out the right and bottom edges, so 96 to 103 is still a click and 104 starts the
        // drag.
        area.left = p.x - cx;
        area.right = p.x + cx;
        area.top = p.y - cy;
        area.bottom = p.y + cy;
    }
    SetCapture(window);
    bool drag = false;
    for (;;) {
        MSG msg;
        if (!GetMessageA(&msg, nullptr, 0, 0)) {
            // WM_QUIT was taken from the queue by this loop, so it is posted again for the outer
            // message loop to end on.
            PostQuitMessage((int)msg.wParam);
            break;
        }
        // Losing the capture, for example to another window, ends the attempt. The message just
        // fetched is not dispatched in that case, nor are the ones that end the loop below.
        if (GetCapture() != window) break;
        if (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONDOWN || msg.message == WM_CANCELMODE) break;
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) break;
        if (msg.message == WM_MOUSEMOVE) {
            POINT p;
            GetCursorPos(&p);
            if (!PtInRect(&area, p)) {
                drag = true;
                break;
            }
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    // The capture is given back only if it is still ours; by now another window may hold it.
    if (GetCapture() == window) ReleaseCapture();
    return drag;
}

// ---------------------------------------------------------------- CDropTarget

class CDropTarget::Sink : public IDropTarget {
public:
    // The sink is a separate COM object because OLE may hold references to it longer than its
    // CDropTarget lives. The initial reference belongs to the CDropTarget, which gives it up in
    // RevokeDragDrop or when registering fails.
    Sink(CDropTarget* owner, HWND window, bool screen) : m_refs(1), m_owner(owner), m_window(window), m_screen(screen) {}
    void Detach() { m_owner = nullptr; }

    STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDropTarget)) {
            *out = static_cast<IDropTarget*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&m_refs); }
    STDMETHODIMP_(ULONG) Release() override {
        LONG r = InterlockedDecrement(&m_refs);
        if (r == 0) delete this;
        return r;
    }
    STDMETHODIMP DragEnter(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect) override {
        if (!effect) return E_INVALIDARG;
        // The incoming effect is what the source permits and is saved before being overwritten.
        // The owner's answer is masked with it: a source allowing only copy (1) and an owner
        // answering move (2) give 1 & 2 = 0, no drop.
        DWORD allowed = *effect;
        *effect = Guard("drag enter", [&] { return m_owner->OnDragEnter(data, keys, Point(pt), allowed); }) & allowed;
        return S_OK;
    }
    STDMETHODIMP DragOver(DWORD keys, POINTL pt, DWORD* effect) override {
        if (!effect) return E_INVALIDARG;
        DWORD allowed = *effect;
        *effect = Guard("drag over", [&] { return m_owner->OnDragOver(keys, Point(pt), allowed); }) & allowed;
        return S_OK;
    }
    STDMETHODIMP DragLeave() override {
        Guard("drag leave", [&] {
            m_owner->OnDragLeave();
            // Guard expects a DWORD from each operation; this value is not used.
            return DWORD(DROPEFFECT_NONE);
        });
        return S_OK;
    }
    STDMETHODIMP Drop(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect) override {
        if (!effect) return E_INVALIDARG;
        DWORD allowed = *effect;
        *effect = Guard("drop", [&] { return m_owner->OnDrop(data, keys, Point(pt), allowed); }) & allowed;
        return S_OK;
    }

private:
    // Private, so that the object can only be destroyed through Release.
    virtual ~Sink() {}
    // Runs one operation of the owner; an exception (dropped data that cannot be
    // read, for instance) must not cross into the system's drag loop: it is
    // logged and the drop refused.
    template <class F>
    DWORD Guard(const char* what, F operation) {
        // After Detach the owner may no longer exist. The operations use m_owner unchecked and
        // rely on this test coming first.
        if (!m_owner) return DROPEFFECT_NONE;
        try {
            return operation();
        } catch (const std::exception& e) {
            PMLOG << "Exception in the " << what << " handler: " << e.what() << logend;
        } catch (...) {
            PMLOG << "Exception in the " << what << " handler" << logend;
        }
        return DROPEFFECT_NONE;
    }
    POINT Point(POINTL pt) const {
        POINT p = {pt.x, pt.y};
        // OLE passes screen coordinates; owners get client coordinates unless they registered with
        // screenPoints.
        if (!m_screen) ScreenToClient(m_window, &p);
        return p;
    }
    LONG m_refs;
    CDropTarget* m_owner;
    HWND m_window;
    bool m_screen;
};

CDropTarget::CDropTarget() : m_sink(nullptr), m_window(nullptr) {}

CDropTarget::~CDropTarget() { RevokeDragDrop(); }

// An earlier registration is ended first, so an object serves one window at a time, and a null
// window just unregisters. The global functions of the same names need the leading :: here and in
// RevokeDragDrop.
bool CDropTarget::RegisterDragDrop(HWND window, bool screenPoints) {
    RevokeDragDrop();
    if (!window) return false;
    Sink* sink = new Sink(this, window, screenPoints);
    // This fails if the thread has not called OleInitialize or the window already has a drop
    // target. The sink is then dropped again and the object stays unregistered.
    if (FAILED(::RegisterDragDrop(window, sink))) {
        sink->Detach();
        sink->Release();
        return false;
    }
    m_sink = sink;
    m_window = window;
    return true;
}

void CDropTarget::RevokeDragDrop() {
    if (!m_sink) return;
    // A window that has already been destroyed is not passed to OLE. The sink is detached either
    // way, so calls arriving through a reference someone still holds end in DROPEFFECT_NONE.
    if (::IsWindow(m_window)) ::RevokeDragDrop(m_window);
    m_sink->Detach();
    m_sink->Release();
    m_sink = nullptr;
    m_window = nullptr;
}

// The defaults refuse every drag, so a derived class has to supply the handlers for what it
// accepts.
DWORD CDropTarget::OnDragEnter(IDataObject*, DWORD, POINT, DWORD) { return DROPEFFECT_NONE; }
DWORD CDropTarget::OnDragOver(DWORD, POINT, DWORD) { return DROPEFFECT_NONE; }
void CDropTarget::OnDragLeave() {}
DWORD CDropTarget::OnDrop(IDataObject*, DWORD, POINT, DWORD) { return DROPEFFECT_NONE; }

// The pointer comes without an added reference and is null while nothing is registered. A caller
// that keeps it must call AddRef.
IDropTarget* CDropTarget::GetDropTarget() const { return m_sink; }
