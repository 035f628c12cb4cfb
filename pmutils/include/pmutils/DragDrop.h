#pragma once
// OLE drag and drop: a data object of cached memory blocks, a drop source, and a
// drop-target base whose virtual operations a window object overrides.
#include <pmutils/export.h>
#include <windows.h>
#include <ole2.h>
#include <vector>

// A data object holding memory blocks by clipboard format. Made with one reference.
class PMUTILS_API CDataObject : public IDataObject {
public:
    CDataObject();
    // Takes the block (GMEM_MOVEABLE) for the format (TYMED_HGLOBAL, DVASPECT_CONTENT);
    // a block already held for the format is freed and replaced.
    bool CacheData(CLIPFORMAT format, HGLOBAL block);

    STDMETHODIMP QueryInterface(REFIID riid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetData(FORMATETC* format, STGMEDIUM* medium) override;
    STDMETHODIMP GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
    STDMETHODIMP QueryGetData(FORMATETC* format) override;
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override;
    STDMETHODIMP SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
    STDMETHODIMP EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override;
    STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override;
    STDMETHODIMP DUnadvise(DWORD) override;
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override;

private:
    virtual ~CDataObject();
    struct Item {
        CLIPFORMAT format;
        HGLOBAL block;
    };
    LONG m_refs;
    std::vector<Item>* m_items;
};

// The drop source of a drag with the left mouse button. Made with one reference.
class PMUTILS_API CDropSource : public IDropSource {
public:
    CDropSource();
    STDMETHODIMP QueryInterface(REFIID riid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    // Escape cancels; releasing the left button drops.
    STDMETHODIMP QueryContinueDrag(BOOL escape, DWORD keys) override;
    STDMETHODIMP GiveFeedback(DWORD effect) override;

    // Called when the left button went down on window: true when the mouse then
    // leaves the drag rectangle (rect in client coordinates, or the system's drag
    // size around the cursor when null) with the button held; false when the button
    // is released or Escape is pressed first.
    static bool OnBeginDrag(HWND window, const RECT* rect = nullptr);

private:
    virtual ~CDropSource();
    LONG m_refs;
};

// The drop-target base. RegisterDragDrop makes the window a drop target whose
// calls reach the virtual operations below; the points are in the window's client
// coordinates unless screenPoints is true.
class PMUTILS_API CDropTarget {
public:
    CDropTarget();
    virtual ~CDropTarget();  // revokes the target
    bool RegisterDragDrop(HWND window, bool screenPoints);
    void RevokeDragDrop();

    virtual DWORD OnDragEnter(IDataObject* data, DWORD keys, POINT point, DWORD allowed);
    virtual DWORD OnDragOver(DWORD keys, POINT point, DWORD allowed);
    virtual void OnDragLeave();
    virtual DWORD OnDrop(IDataObject* data, DWORD keys, POINT point, DWORD allowed);

    // The COM object registered for the window (null when none).
    IDropTarget* GetDropTarget() const;

private:
    CDropTarget(const CDropTarget&) = delete;
    class Sink;
    Sink* m_sink;
    HWND m_window;
};
