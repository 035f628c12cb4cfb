#include "skin_support.h"
#include "pmfakecom.h"
#include <pmutils/Texts.h>
#include <gtest/gtest.h>
#include <vector>

using namespace Gdiplus;

namespace skintest {

namespace {

// GDI+ is up for the whole test program, as the program itself starts it first.
class GdiplusEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        GdiplusStartupInput in;
        // The token has to be kept, since the shutdown needs it. GDI+ objects must be created
        // after this call and be gone before TearDown.
        GdiplusStartup(&m_token, &in, nullptr);
    }
    void TearDown() override { GdiplusShutdown(m_token); }

private:
    ULONG_PTR m_token = 0;
};
// Registered during static initialisation, before the tests run. The test framework takes
// ownership and deletes the object, so nothing here may free it.
testing::Environment* const g_env = testing::AddGlobalTestEnvironment(new GdiplusEnvironment);

// Holds the graphics without owning it, so the graphics has to outlive this object. Get passes the
// pointer as an INT, which holds it whole in a 32-bit build.
class FakeGraphics : public pmtest::FakeDispatch<IGraphics> {
public:
    explicit FakeGraphics(Graphics* g) : m_g(g) {}
    STDMETHODIMP TakeoverHDC(INT) override { return E_NOTIMPL; }
    STDMETHODIMP ReleaseHDC() override { return S_OK; }
    STDMETHODIMP Get(INT* g) override
    {
        *g = INT(reinterpret_cast<INT_PTR>(m_g));
        return S_OK;
    }

private:
    Graphics* m_g;
};

// Settings other than UNDOCKED_TEXT_COLOR read as 0. Strings are newly allocated for the caller to
// free, and the setters report success but store nothing.
class FakeSettings : public pmtest::FakeDispatch<IGlobalSettings> {
public:
    explicit FakeSettings(int undocked) : m_undocked(undocked) {}
    STDMETHODIMP GetInt(EGlobalParam p, INT* v) override
    {
        *v = p == UNDOCKED_TEXT_COLOR ? m_undocked : 0;
        return S_OK;
    }
    STDMETHODIMP GetString(EGlobalParam, BSTR* v) override
    {
        *v = SysAllocString(L"");
        return S_OK;
    }
    STDMETHODIMP GetCodedString(EGlobalParam, BSTR* v) override
    {
        *v = SysAllocString(L"");
        return S_OK;
    }
    STDMETHODIMP SetInt(EGlobalParam, INT) override { return S_OK; }
    STDMETHODIMP SetString(EGlobalParam, BSTR) override { return S_OK; }
    STDMETHODIMP SetCodedString(EGlobalParam, BSTR) override { return S_OK; }

private:
    int m_undocked;
};

// The counter belongs to the test and has to live as long as this object. Methods other than
// DrawBackground just report success, so the count reflects background drawing alone.
class FakeParent : public pmtest::FakeDispatch<IPanelParent> {
public:
    explicit FakeParent(int* calls) : m_calls(calls) {}
    STDMETHODIMP ActivatePanel(INT) override { return S_OK; }
    STDMETHODIMP SetCaption(INT, BSTR) override { return S_OK; }
    STDMETHODIMP DrawBackground(IGraphics* graphics, INT, RECT* rc) override
    {
        ++*m_calls;
        INT p = 0;
        graphics->Get(&p);
        // Opaque green makes the painted area visible to pixel checks. Width and height are
        // differences of the edges, so right and bottom are exclusive.
        SolidBrush green{Color(0xFF00FF00)};
        reinterpret_cast<Graphics*>(p)->FillRectangle(&green, int(rc->left), int(rc->top),
                                                      int(rc->right - rc->left), int(rc->bottom - rc->top));
        return S_OK;
    }
    STDMETHODIMP DrawPanelBackground(IGraphics*, INT) override { return S_OK; }
    STDMETHODIMP DrawControlBackground(IGraphics*, INT, INT) override { return S_OK; }
    STDMETHODIMP ArrangePanels() override { return S_OK; }
    STDMETHODIMP InvalidatePanel(INT, RECT*, BOOL) override { return S_OK; }

private:
    int* m_calls;
};

}  // namespace

Canvas::Canvas(int w, int h, DWORD clear) : bitmap(w, h, PixelFormat32bppARGB)
{
    // The bitmap member exists before the body runs, so the graphics can be built on it and then
    // the wrapper on the graphics.
    g = new Graphics(&bitmap);
    g->Clear(Color(clear));
    graphics = MakeGraphics(g);
}

Canvas::~Canvas()
{
    // Tears down in reverse order: the wrapper goes before the graphics it points to, and the
    // bitmap, being a member, goes last.
    graphics->Release();
    delete g;
}

DWORD Canvas::Pixel(int x, int y)
{
    // GDI+ may hold drawing back, so it is finished before the bitmap is read. A point outside the
    // bitmap leaves the colour at its initial opaque black, which looks like a black background.
    g->Flush(FlushIntentionSync);
    Color c;
    bitmap.GetPixel(x, y, &c);
    return c.GetValue();
}

IGraphics* MakeGraphics(Graphics* g) { return new FakeGraphics(g); }
IGlobalSettings* MakeSettings(int undocked) { return new FakeSettings(undocked); }
// The cast picks the interface first, so the pointer returned is the IUnknown of IPanelParent.
IUnknown* MakePanelParent(int* calls) { return static_cast<IPanelParent*>(new FakeParent(calls)); }
IUnknown* MakePlainObject() { return new pmtest::FakeUnknown<IUnknown>; }

bool SavePng(Bitmap& bitmap, const std::string& path)
{
    // The size in bytes exceeds n structures, because the strings they point to follow them in the
    // same buffer. That is why the buffer is made of bytes, and it has to stay alive until Save
    // has used the Clsid.
    UINT n = 0, size = 0;
    GetImageEncodersSize(&n, &size);
    std::vector<BYTE> buf(size);
    auto* codecs = reinterpret_cast<ImageCodecInfo*>(buf.data());
    GetImageEncoders(n, size, codecs);
    for (UINT i = 0; i < n; ++i)
        if (wcscmp(codecs[i].MimeType, L"image/png") == 0)
            return bitmap.Save(std2w(path).c_str(), &codecs[i].Clsid, nullptr) == Ok;
    // Reached when no PNG encoder is installed; a failed save also gives false, through the
    // comparison with Ok.
    return false;
}

bool WriteSolidPng(const std::string& path, int w, int h, DWORD argb)
{
    Bitmap b(w, h, PixelFormat32bppARGB);
    {
        // The graphics ends with this scope, so the colour is in the bitmap before it is saved.
        Graphics g(&b);
        g.Clear(Color(argb));
    }
    return SavePng(b, path);
}

bool WriteFramedPng(const std::string& path, DWORD frame, DWORD centre)
{
    Bitmap b(30, 30, PixelFormat32bppARGB);
    {
        Graphics g(&b);
        g.Clear(Color(frame));
        SolidBrush brush{Color(centre)};
        // Source copy writes the centre's alpha as given. With the default blending, a partly
        // transparent centre would mix with the frame colour already there.
        g.SetCompositingMode(CompositingModeSourceCopy);
        g.FillRectangle(&brush, 10, 10, 10, 10);
    }
    return SavePng(b, path);
}

}  // namespace skintest
