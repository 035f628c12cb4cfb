/*
 * Wraps XML elements in COM objects, so that other modules can read and build documents through
 * interfaces. The node over an element and the node over a file both answer through the same
 * Element helpers; the file node looks up its root anew on each call. Builders share the element
 * they fill with the document it belongs to. The Create functions hand the caller a reference,
 * which the smart-pointer forms take over. ElementOfNode goes the other way, from an interface
 * back to the element, and the copy functions build on it.
 */
#include "XmlNode.h"
#include <comkit/comkit.h>

namespace {

// The length is passed along, so a null character inside the text does not cut it short. The
// string belongs to the caller, who frees it with SysFreeString.
BSTR ToBstr(const std::wstring& s) { return SysAllocStringLen(s.data(), UINT(s.size())); }

// A null BSTR is a valid empty string in COM and is read as one.
std::wstring FromBstr(BSTR s) { return s ? std::wstring(s, SysStringLen(s)) : std::wstring(); }

// Both ends of a range belong to it.
bool InRanges(wchar_t c, const wchar_t (*ranges)[2], size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (c >= ranges[i][0] && c <= ranges[i][1]) return true;
    return false;
}

}  // namespace

// An XML name without a namespace prefix (tags and attribute names). Builders
// refuse anything else, so that what plug-ins and scripts write can never make a
// saved document unreadable.
bool IsXmlName(const std::wstring& name)
{
    // Characters allowed in any position. The surrogate range is included because a 16-bit wchar_t
    // holds characters above 0xFFFF as two units, each of which is tested here on its own.
    static const wchar_t start[][2] = {
        {L'A', L'Z'},       {L'_', L'_'},       {L'a', L'z'},       {0xC0, 0xD6},
        {0xD8, 0xF6},       {0xF8, 0x2FF},      {0x370, 0x37D},     {0x37F, 0x1FFF},    {0x200C, 0x200D},
        {0x2070, 0x218F},   {0x2C00, 0x2FEF},   {0x3001, 0xD7FF},   {0xD800, 0xDFFF},   {0xF900, 0xFDCF},
        {0xFDF0, 0xFFFD},
    };
    // Allowed from the second character on: "a1" passes and "1a" does not. The colon is in neither
    // table, which is what refuses "a:b".
    static const wchar_t more[][2] = {
        {L'-', L'-'}, {L'.', L'.'}, {L'0', L'9'}, {0xB7, 0xB7}, {0x300, 0x36F}, {0x203F, 0x2040},
    };
    if (name.empty()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        wchar_t c = name[i];
        bool ok = InRanges(c, start, sizeof start / sizeof start[0]) ||
                  (i > 0 && InRanges(c, more, sizeof more / sizeof more[0]));
        if (!ok) return false;
    }
    return true;
}

namespace {

// The six node methods over one element; shared by both node classes.
HRESULT ElementName(const IXmlElementPtr& e, BSTR* out)
{
    if (!out) return E_POINTER;
    if (!e) return E_FAIL;
    *out = ToBstr(e->getName());
    return S_OK;
}

HRESULT ElementBody(const IXmlElementPtr& e, BSTR* out)
{
    if (!out) return E_POINTER;
    if (!e) return E_FAIL;
    *out = ToBstr(e->getText());
    return S_OK;
}

HRESULT ElementAttribute(const IXmlElementPtr& e, BSTR name, BSTR* out)
{
    if (!out) return E_POINTER;
    if (!e) return E_FAIL;
    std::wstring v;
    // An attribute that is not found is an error and leaves the output unwritten, so a caller can
    // tell it from one with an empty value.
    if (!e->getAttr(FromBstr(name), v)) return E_FAIL;
    *out = ToBstr(v);
    return S_OK;
}

HRESULT ElementNode(const IXmlElementPtr& e, BSTR path, IXmlNode** out)
{
    if (!out) return E_POINTER;
    if (!e) return E_FAIL;
    // A path that finds nothing gives E_FAIL rather than S_OK with a null node.
    IXmlElementPtr found = e->getXPath(FromBstr(path));
    if (!found) return E_FAIL;
    return CreateXmlNode(out, found);
}

HRESULT ElementChildCount(const IXmlElementPtr& e, int* out)
{
    if (!out) return E_POINTER;
    if (!e) return E_FAIL;
    *out = int(e->getChildCount());
    return S_OK;
}

HRESULT ElementChild(const IXmlElementPtr& e, int index, IXmlNode** out)
{
    if (!out) return E_POINTER;
    if (!e) return E_FAIL;
    // The negative test must come first: cast to size_t, -1 would be a huge number. With three
    // children the indexes 0 to 2 pass.
    if (index < 0 || size_t(index) >= e->getChildCount()) return E_FAIL;
    IXmlElementPtr child = e->getChild(size_t(index));
    if (!child) return E_FAIL;
    return CreateXmlNode(out, child);
}

}  // namespace

// A node over one element.
class CXmlNodeImpl : public comkit::Dispatch<IXmlNode>, public IXmlElementSource {
public:
    // The IXmlElementSource entry is what ElementOfNode asks for; without it the host could not
    // recognise its own node.
    COMKIT_BEGIN_MAP(CXmlNodeImpl)
    COMKIT_INTERFACE(IXmlNode)
    COMKIT_INTERFACE_AS(IDispatch, IXmlNode)
    COMKIT_INTERFACE(IXmlElementSource)
    COMKIT_END_MAP()
    IXmlElementPtr GetSourceElement() override { return m_element; }

    explicit CXmlNodeImpl(const IXmlElementPtr& element) : m_element(element) {}
    virtual ~CXmlNodeImpl() {}

    STDMETHODIMP GetName(BSTR* name) override { return ElementName(m_element, name); }
    STDMETHODIMP GetBody(BSTR* body) override { return ElementBody(m_element, body); }
    STDMETHODIMP GetAttribute(BSTR name, BSTR* value) override { return ElementAttribute(m_element, name, value); }
    STDMETHODIMP GetNode(BSTR path, IXmlNode** node) override { return ElementNode(m_element, path, node); }
    STDMETHODIMP GetChildCount(int* count) override { return ElementChildCount(m_element, count); }
    STDMETHODIMP GetChild(int index, IXmlNode** node) override { return ElementChild(m_element, index, node); }

private:
    // Shared ownership: the element lives as long as this node, even after the file it came from
    // is dropped.
    IXmlElementPtr m_element;
};

// A builder over one element under construction.
class CXmlBuilderImpl : public comkit::Dispatch<IXmlBuilder>, public IXmlElementSource {
public:
    COMKIT_BEGIN_MAP(CXmlBuilderImpl)
    COMKIT_INTERFACE(IXmlBuilder)
    COMKIT_INTERFACE_AS(IDispatch, IXmlBuilder)
    COMKIT_INTERFACE(IXmlElementSource)
    COMKIT_END_MAP()
    IXmlElementPtr GetSourceElement() override { return m_element; }

    explicit CXmlBuilderImpl(const CXMLElementPtr& element) : m_element(element) {}
    virtual ~CXmlBuilderImpl() {}

    STDMETHODIMP AddAttribute(BSTR name, BSTR value) override
    {
        if (!m_element) return E_FAIL;
        std::wstring n = FromBstr(name);
        // Refused before the element is touched, so a bad name changes nothing.
        if (!IsXmlName(n)) return E_INVALIDARG;
        m_element->push_attr(n, FromBstr(value));
        return S_OK;
    }

    STDMETHODIMP AddChild(BSTR tag, IXmlBuilder** child) override
    {
        if (!child) return E_POINTER;
        *child = nullptr;
        if (!m_element) return E_FAIL;
        std::wstring t = FromBstr(tag);
        if (!IsXmlName(t)) return E_INVALIDARG;
        CXMLElementPtr element;
        // Keeps an exception from crossing the COM interface, where callers expect an HRESULT.
        try {
            element = std::make_shared<CXMLElement>(t, 0);
        } catch (...) {
            return E_FAIL;
        }
        IXmlBuilder* builder = nullptr;
        // The builder is made before the element is attached, so a failure leaves no stray child
        // in the document.
        if (FAILED(CreateXmlBuilder(&builder, element))) return E_FAIL;
        // The child goes in empty and is filled later through its builder, as both hold the same
        // element.
        m_element->push_elem(element);
        *child = builder;
        return S_OK;
    }

private:
    CXMLElementPtr m_element;
};

// The file-backed node.
class CXmlNodeFileObject : public CXmlNodeFile, public IXmlElementSource {
public:
    // Null after DropFile, so ElementOfNode then answers as it does for a foreign object.
    IXmlElementPtr GetSourceElement() override { return GetFile() ? GetFile()->getRoot() : IXmlElementPtr(); }
    COMKIT_BEGIN_MAP(CXmlNodeFileObject)
    COMKIT_INTERFACE(IXmlNode)
    COMKIT_INTERFACE_AS(IDispatch, IXmlNode)
    COMKIT_INTERFACE(IXmlElementSource)
    COMKIT_END_MAP()
};

CXmlNodeFile::CXmlNodeFile() : m_file(std::make_shared<CXMLFile>()) {}

CXmlNodeFile::~CXmlNodeFile() {}

bool CXmlNodeFile::Load(const std::string& path, int& status, std::string& error)
{
    // After DropFile there is no file object, and loading again needs a new one.
    if (!m_file) m_file = std::make_shared<CXMLFile>();
    return m_file->Load(path, status, error);
}

// Gives null when the file object is gone, which the helpers turn into E_FAIL.
IXmlElementPtr CXmlNodeFile::Root() const { return m_file ? m_file->getRoot() : IXmlElementPtr(); }

STDMETHODIMP CXmlNodeFile::GetName(BSTR* name) { return ElementName(Root(), name); }
STDMETHODIMP CXmlNodeFile::GetBody(BSTR* body) { return ElementBody(Root(), body); }
STDMETHODIMP CXmlNodeFile::GetAttribute(BSTR name, BSTR* value) { return ElementAttribute(Root(), name, value); }
STDMETHODIMP CXmlNodeFile::GetNode(BSTR path, IXmlNode** node) { return ElementNode(Root(), path, node); }
STDMETHODIMP CXmlNodeFile::GetChildCount(int* count) { return ElementChildCount(Root(), count); }
STDMETHODIMP CXmlNodeFile::GetChild(int index, IXmlNode** node) { return ElementChild(Root(), index, node); }

// The output is written on success only, so callers set their pointer to null beforehand.
HRESULT CreateXmlNode(IXmlNode** node, const IXmlElementPtr& element)
{
    if (!node) return E_POINTER;
    if (!element) return E_FAIL;
    IXmlNode* made = nullptr;
    if (FAILED(comkit::CreateInstance<CXmlNodeImpl>(&made, element))) return E_FAIL;
    *node = made;
    return S_OK;
}

HRESULT CreateXmlBuilder(IXmlBuilder** builder, const CXMLElementPtr& element)
{
    if (!builder) return E_POINTER;
    if (!element) return E_FAIL;
    IXmlBuilder* made = nullptr;
    if (FAILED(comkit::CreateInstance<CXmlBuilderImpl>(&made, element))) return E_FAIL;
    *builder = made;
    return S_OK;
}

HRESULT CreateXmlNodeFile(CXmlNodeFile** node)
{
    if (!node) return E_POINTER;
    *node = nullptr;
    // The concrete class is created here, because CXmlNodeFile itself has a protected constructor.
    comkit::Object<CXmlNodeFileObject>* made = nullptr;
    if (FAILED(comkit::Object<CXmlNodeFileObject>::Create(&made))) return E_FAIL;
    *node = made;
    return S_OK;
}

namespace {

// The checked flag decides whether a load that succeeds with a status other than 0 is accepted:
// with status 1, OpenXmlNode hands out the node and OpenXmlNodeChecked returns false.
bool Open(IXmlNode** node, const std::string& path, std::string& error, bool checked)
{
    if (!node) return false;
    CXmlNodeFile* file = nullptr;
    if (FAILED(CreateXmlNodeFile(&file))) {
        error = "Cannot create the XML object";
        return false;
    }
    int status = 0;
    bool loaded = file->Load(path, status, error);
    if (!loaded || (checked && status != 0)) {
        // Gives up the reference from CreateXmlNodeFile; on success that same reference passes to
        // the caller instead.
        file->Release();
        return false;
    }
    *node = file;
    return true;
}

}  // namespace

bool OpenXmlNode(IXmlNode** node, const std::string& path, std::string& error)
{
    return Open(node, path, error, false);
}

bool OpenXmlNodeChecked(IXmlNode** node, const std::string& path, std::string& error)
{
    return Open(node, path, error, true);
}

pm::CXmlNodePtr CreateXmlNodePtr(const IXmlElementPtr& element)
{
    IXmlNode* node = nullptr;
    if (FAILED(CreateXmlNode(&node, element))) return pm::CXmlNodePtr();
    return pm::CXmlNodePtr::Adopt(node);
}

pm::CXmlBuilderPtr CreateXmlBuilderPtr(const CXMLElementPtr& element)
{
    IXmlBuilder* builder = nullptr;
    if (FAILED(CreateXmlBuilder(&builder, element))) return pm::CXmlBuilderPtr();
    return pm::CXmlBuilderPtr::Adopt(builder);
}

IXmlElementPtr ElementOfNode(IUnknown* object)
{
    if (!object) return IXmlElementPtr();
    IXmlElementSource* source = nullptr;
    if (FAILED(object->QueryInterface(__uuidof(IXmlElementSource), reinterpret_cast<void**>(&source))) || !source)
        return IXmlElementPtr();
    // The shared pointer keeps the element alive after the interface is released.
    IXmlElementPtr element = source->GetSourceElement();
    source->Release();
    return element;
}

CXMLElementPtr CopyElement(const IXmlElementPtr& element)
{
    if (!element) return CXMLElementPtr();
    CXMLElementPtr copy = std::make_shared<CXMLElement>(element->getName(), 0);
    for (const auto& attribute : element->getAttrs())
        copy->push_attr(attribute.first, attribute.second);
    const std::wstring text = element->getText();
    // Text is set only when there is some, so an element without text is copied without a call to
    // setText.
    if (!text.empty()) copy->setText(text);
    // Recursion copies the whole subtree, as deep as the document goes; a null child is left out.
    for (size_t i = 0; i < element->getChildCount(); ++i)
        if (CXMLElementPtr child = CopyElement(element->getChild(i))) copy->push_elem(child);
    return copy;
}

bool AppendElementCopy(IXmlBuilder* builder, const IXmlElementPtr& element)
{
    CXMLElementPtr target = std::dynamic_pointer_cast<CXMLElement>(ElementOfNode(builder));
    // The copy is complete before the target changes, so even an element appended beneath itself
    // is copied once, as it was before the call.
    CXMLElementPtr copy = CopyElement(element);
    // A foreign builder, or a null element, appends nothing.
    if (!target || !copy) return false;
    target->push_elem(copy);
    return true;
}
