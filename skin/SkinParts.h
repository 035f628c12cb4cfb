#pragma once
// The three parts a skin element paints with: fill, outline and text.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
#include <memory>
#include <string>
#include <vector>

struct IGlobalSettings;

namespace skin {

struct SkinNode;

// Where images go when a skin's own folder lacks them: <installation>\skins/icons/.
void SetInstallFolder(const std::string& folder);  // with or without a trailing backslash
std::string InstallFolder();                       // always ends in a backslash

// Resolves a skin image path: relative paths against the image folder; a missing
// file falls back to the installation's "skins/icons/" folder by file name.
std::string ResolveSkinImagePath(const std::string& path, const std::string& imageFolder);

// ---------------------------------------------------------------- outline
struct COutline {
    int style = 4;  // EOutlineStyle: 0 flat, 1 sunken, 2 raised, 3 bump, 4 none
    DWORD color = 0xFF000000;
    BYTE width = 1;

    bool operator==(const COutline& o) const { return style == o.style && color == o.color && width == o.width; }
    // Draws the outline around rect (flat and bump only).
    void Draw(Gdiplus::Graphics& g, const RECT& rect) const;
};

// ---------------------------------------------------------------- fills
class CFill {
public:
    explicit CFill(int style) : m_style(style) {}
    virtual ~CFill() = default;
    virtual std::shared_ptr<CFill> Clone() const = 0;
    virtual bool IsHollow() const { return m_style == 2; }
    virtual int GetFillStyle() const { return m_style; }
    virtual HRESULT GetFillColor(DWORD* color) const = 0;
    virtual HRESULT GetFillColor2(DWORD* color) const = 0;
    virtual HRESULT GetImageSize(const std::string& folder, SIZE* size) = 0;
    virtual HRESULT GetImagePath(const std::string& folder, BSTR* path) const = 0;
    virtual HRESULT Draw(const std::string& folder, Gdiplus::Graphics& g, const RECT& skinRect,
                         const RECT& targetRect) = 0;
    virtual HRESULT SetFillColor(DWORD color) = 0;
    virtual HRESULT SetFillColor2(DWORD color) = 0;
    virtual HRESULT SetImagePath(BSTR path) = 0;
    virtual HRESULT SetImageMargins(int left, int top, int right, int bottom) = 0;
    virtual HRESULT GetImageMargins(int* left, int* top, int* right, int* bottom) const = 0;
    virtual bool IsImageFill() const = 0;

    void SetStyleNumber(int style) { m_style = style; }

protected:
    int m_style;
};
using FillPtr = std::shared_ptr<CFill>;

// Solid, gradient and hollow fills.
class CBrushFill : public CFill {
public:
    CBrushFill() : CFill(0) {}
    CBrushFill(int style, DWORD c1, DWORD c2, int mode) : CFill(style), m_color1(c1), m_color2(c2), m_mode(mode) {}
    FillPtr Clone() const override { return std::make_shared<CBrushFill>(*this); }
    HRESULT GetFillColor(DWORD* c) const override;
    HRESULT GetFillColor2(DWORD* c) const override;
    HRESULT GetImageSize(const std::string&, SIZE* size) override;
    HRESULT GetImagePath(const std::string&, BSTR*) const override { return S_OK; }
    HRESULT Draw(const std::string& folder, Gdiplus::Graphics& g, const RECT& skinRect, const RECT& targetRect) override;
    HRESULT SetFillColor(DWORD c) override { m_color1 = c; return S_OK; }
    HRESULT SetFillColor2(DWORD c) override { m_color2 = c; return S_OK; }
    HRESULT SetImagePath(BSTR) override { return E_FAIL; }
    HRESULT SetImageMargins(int, int, int, int) override { return E_FAIL; }
    HRESULT GetImageMargins(int* l, int* t, int* r, int* b) const override;
    bool IsImageFill() const override { return false; }

    DWORD Color1() const { return m_color1; }
    DWORD Color2() const { return m_color2; }
    int GradientMode() const { return m_mode; }

    // Reads a colour fill of the given style over base; writes record only when it differs.
    static void Read(const CBrushFill& base, int style, FillPtr& record, const SkinNode& e);

private:
    DWORD m_color1 = 0xFFFFFFFF;
    DWORD m_color2 = 0xFFFFFFFF;
    int m_mode = 1;  // vertical
};

// Image fills: bitmap, centerbitmap, stretchbitmap, tiledbitmap.
class CBitmapFill : public CFill {
public:
    CBitmapFill() : CFill(0) {}
    CBitmapFill(int style, const std::string& path, bool mirror, int l, int t, int r, int b);
    CBitmapFill(const CBitmapFill& o);  // the loaded image is not copied
    CBitmapFill& operator=(const CBitmapFill&) = delete;
    ~CBitmapFill() override;
    FillPtr Clone() const override { return std::make_shared<CBitmapFill>(*this); }
    HRESULT GetFillColor(DWORD*) const override { return S_OK; }
    HRESULT GetFillColor2(DWORD*) const override { return S_OK; }
    HRESULT GetImageSize(const std::string& folder, SIZE* size) override;
    HRESULT GetImagePath(const std::string& folder, BSTR* path) const override;
    HRESULT Draw(const std::string& folder, Gdiplus::Graphics& g, const RECT& skinRect, const RECT& targetRect) override;
    HRESULT SetFillColor(DWORD) override { return E_FAIL; }
    HRESULT SetFillColor2(DWORD) override { return E_FAIL; }
    HRESULT SetImagePath(BSTR path) override;
    HRESULT SetImageMargins(int l, int t, int r, int b) override;
    HRESULT GetImageMargins(int* l, int* t, int* r, int* b) const override;
    bool IsImageFill() const override { return true; }

    const std::string& Path() const { return m_path; }
    bool Mirror() const { return m_mirror != 0; }

    static void Read(const CBitmapFill& base, FillPtr& record, const SkinNode& e, int style,
                     const std::string& imageFolder);

    // How many renderings of different sizes a fill keeps.
    static const size_t kRenderedSizes = 4;

private:
    // What the fill paints at one size and style, the colour key applied,
    // premultiplied, ready to be copied.
    struct Rendered {
        int style, width, height;
        std::unique_ptr<Gdiplus::Bitmap> bitmap;
    };
    bool EnsureImage(const std::string& folder);
    void FreeImage();
    // The rendering of this size (the image's own for the unstretched styles),
    // made when missing; null when it cannot be made.
    Gdiplus::Bitmap* RenderedAt(int width, int height);

    std::string m_path;
    BYTE m_mirror = 0;
    signed char m_margins[4] = {0, 0, 0, 0};
    Gdiplus::Image* m_image = nullptr;
    HGLOBAL m_imageMemory = nullptr;
    std::vector<Rendered> m_rendered;  // the last used first
};

// Reads the fill of an appearance over base into record (only when it differs).
void ReadFill(const FillPtr& base, const SkinNode& e, FillPtr& record, const std::string& imageFolder);
// Reads the outline of an appearance over base into record (only when it differs).
void ReadOutline(const COutline& base, std::shared_ptr<COutline>& record, const SkinNode& e);

// Nine-part image drawing (margins l, t, r, b; image size iw x ih) into dest.
void DrawNinePart(Gdiplus::Graphics& g, Gdiplus::Image& image, const Gdiplus::ImageAttributes* attr, int l, int t,
                  int r, int b, int iw, int ih, const RECT& dest);

// ---------------------------------------------------------------- text
// The most tab stops one line of text is drawn with.
const int kMaxTabStops = 64;

class CText {
public:
    CText();
    CText(const CText& o);  // font and format cloned, LOGFONTA cache not copied
    CText& operator=(const CText&) = delete;
    virtual ~CText();

    virtual HRESULT GetAlign(int* align) const;
    virtual HRESULT GetVAlign(int* valign) const;
    virtual HRESULT GetFontFamily(BSTR* name) const;
    virtual HRESULT GetFontSize(int* size) const;
    virtual HRESULT GetFontStyle(int* style) const;
    virtual HRESULT GetLogFont(Gdiplus::Graphics* g, LOGFONTA* lf);
    virtual HRESULT GetTextColor(DWORD* color) const;
    virtual HRESULT GetFontHeight(Gdiplus::Graphics* g, int* height) const;
    virtual HRESULT GetTextSize(Gdiplus::Graphics* g, const wchar_t* text, SIZE* size) const;
    virtual HRESULT GetTextMargin(RECT* margins) const;
    virtual HRESULT GetTextHeight(Gdiplus::Graphics* g, const wchar_t* text, int width, int* height) const;
    virtual HRESULT SetFontFamily(const wchar_t* name);
    virtual HRESULT SetFontSize(int size);
    virtual HRESULT SetFontStyle(int style);
    virtual HRESULT SetTextColor(DWORD color);
    virtual HRESULT SetAlign(int align);
    virtual HRESULT SetVAlign(int valign);
    // tabs holds tabCount stops (at most kMaxTabStops).
    virtual HRESULT DrawText(Gdiplus::Graphics& g, const RECT& rect, const wchar_t* text, const int* tabs,
                             int tabCount, bool rightToLeft, bool undocked, IGlobalSettings* settings) const;
    virtual HRESULT DrawMultilineText(Gdiplus::Graphics& g, const RECT& rect, const wchar_t* text, bool rightToLeft,
                                      bool undocked, IGlobalSettings* settings) const;

    // Reads the text part of an appearance over base; writes record only when it differs.
    static void Read(const CText& base, std::shared_ptr<CText>& record, const SkinNode& e);

    // Setters used by readers and rebuilders.
    void SetMargins(int l, int t, int r, int b);
    void SetShadows(DWORD color, BYTE offset, DWORD multiColor, BYTE multiOffset);
    void SetFont(const std::wstring& family, float size, int style);

    const std::wstring& Family() const { return m_family; }
    float Size() const { return m_size; }
    int Style() const { return m_style; }
    DWORD TextColor() const { return m_color; }
    DWORD ShadowColor() const { return m_shadowColor; }
    BYTE ShadowOffset() const { return m_shadowOffset; }
    DWORD MultilineShadowColor() const { return m_multiShadowColor; }
    BYTE MultilineShadowOffset() const { return m_multiShadowOffset; }

private:
    void MakeFont();
    const Gdiplus::Font* FontOrNull() const;

    DWORD m_color = 0xFF000000;
    DWORD m_shadowColor = 0xFF000000;
    BYTE m_shadowOffset = 1;
    DWORD m_multiShadowColor = 0xFF606060;
    BYTE m_multiShadowOffset = 1;
    signed char m_margins[4] = {0, 0, 0, 0};
    std::wstring m_family = L"Tahoma";
    float m_size = 8.0f;
    int m_style = 0;
    std::unique_ptr<Gdiplus::Font> m_font;
    bool m_fontOk = false;
    std::unique_ptr<Gdiplus::StringFormat> m_format;
    bool m_haveLogFont = false;
    LOGFONTA m_logFont = {};
};
using TextPtr = std::shared_ptr<CText>;

// Shadow colour that stands out from a text colour: dark for light text, light for dark.
DWORD ShadowColorFor(DWORD color);

// Undocked text colour of the global settings: -1 when not set, else an opaque ARGB.
DWORD UndockedTextColor(IGlobalSettings* settings, bool& set);

}  // namespace skin
