// XML documents: MSXML 6 parses, our own element tree holds the result, our own
// writer saves UTF-8.
#include <pmutils/XML.h>
#include <pmutils/Paths.h>
#include <pmutils/Texts.h>
#include <msxml2.h>
#include <fstream>
#include <sstream>
#include <stdexcept>

// ---------------------------------------------------------------- IXmlElement

IXmlElement::~IXmlElement() {}

// The narrow variants go through the ANSI code page, so characters it lacks do not survive. Use
// the wide methods where that matters.
std::string IXmlElement::getNameA() const { return cpp::w2std(getName()); }
std::string IXmlElement::getTextA() const { return cpp::w2std(getText()); }

// Leaves value untouched when the attribute is missing, so a caller can preset it.
bool IXmlElement::getAttrA(const std::string& name, std::string& value) const {
    std::wstring v;
    if (!getAttr(cpp::std2w(name), v)) return false;
    value = cpp::w2std(v);
    return true;
}

std::string IXmlElement::getAttrDefA(const std::string& name, const std::string& def) const {
    std::string v;
    return getAttrA(name, v) ? v : def;
}

IXmlElementPtr IXmlElement::getXPathA(const std::string& path) const { return getXPath(cpp::std2w(path)); }

// ---------------------------------------------------------------- path matcher

namespace {

struct Step {
    std::wstring name;
    bool hasPred = false;
    std::wstring attr;
};

// Matches path[pos..] below element e (pos at the start of a step).
IXmlElementPtr Select(const IXmlElementPtr& e, const std::wstring& path, size_t pos) {
    while (pos < path.size() && path[pos] == L'/') ++pos;
    // The whole path has been used up, so e is the result. Steps name children of the start
    // element, not the element itself, and "//" counts as a single "/" rather than a search at any
    // depth.
    if (pos >= path.size()) return e;
    size_t nameEnd = pos;
    while (nameEnd < path.size() && path[nameEnd] != L'/' && path[nameEnd] != L'[') ++nameEnd;
    std::wstring name = path.substr(pos, nameEnd - pos);
    if (nameEnd < path.size() && path[nameEnd] == L'[') {
        // "[@attr=value]": the value runs to a "]" that ends the step (followed by
        // "/" or the end); the longest such candidate is tried first.
        size_t at = nameEnd + 1;
        // "[@attr=value]" is the one condition understood; any other form finds nothing. The value
        // is written without quotes, as quotation marks would count as part of it.
        if (at >= path.size() || path[at] != L'@') return IXmlElementPtr();
        size_t eq = path.find(L'=', at);
        if (eq == std::wstring::npos) return IXmlElementPtr();
        std::wstring attr = path.substr(at + 1, eq - at - 1);
        std::vector<size_t> closings;
        // A "]" inside the value is skipped unless "/" or the end follows: item[@n=a]b]/x has one
        // candidate, with the value "a]b".
        for (size_t i = eq + 1; i < path.size(); ++i)
            if (path[i] == L']' && (i + 1 == path.size() || path[i + 1] == L'/')) closings.push_back(i);
        // For a[@k=1]/b[@k=2] the first try takes "1]/b[@k=2" as the value. If no child has that,
        // the next candidate gives "1" and the rest of the path is matched below that child.
        for (size_t k = closings.size(); k-- > 0;) {
            std::wstring value = path.substr(eq + 1, closings[k] - eq - 1);
            for (size_t c = 0; c < e->getChildCount(); ++c) {
                IXmlElementPtr child = e->getChild(c);
                if (name != L"*" && child->getName() != name) continue;
                std::wstring v;
                if (!child->getAttr(attr, v) || v != value) continue;
                IXmlElementPtr r = Select(child, path, closings[k] + 1);
                // If the rest of the path fails below this child, the search goes on with its next
                // sibling, so the first match in document order is found for this value.
                if (r) return r;
            }
        }
        return IXmlElementPtr();
    }
    // "." stays at the same element and goes on with the next step.
    if (name == L"." || name.empty()) return Select(e, path, nameEnd);
    for (size_t c = 0; c < e->getChildCount(); ++c) {
        IXmlElementPtr child = e->getChild(c);
        if (name != L"*" && child->getName() != name) continue;
        IXmlElementPtr r = Select(child, path, nameEnd);
        if (r) return r;
    }
    return IXmlElementPtr();
}

// ---------------------------------------------------------------- writer

void Escape(std::string& out, const std::wstring& text, bool attr) {
    std::wstring clean;
    clean.reserve(text.size());
    for (wchar_t ch : text) {
        if (ch < 0x20 && ch != L'\t' && ch != L'\n' && ch != L'\r') continue;  // not allowed in XML 1.0
        if (ch == 0xFFFE || ch == 0xFFFF) continue;
        clean += ch;
    }
    // Converted before the markup is replaced. Bytes of multi-byte UTF-8 characters are all 0x80
    // or above, so the comparisons with ASCII characters below cannot hit part of one.
    std::string u = cpp::w2utf8(clean);
    for (char c : u) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        // Replaced so that "]]>" cannot appear in text, where XML forbids it.
        case '>': out += "&gt;"; break;
        case '"': if (attr) out += "&quot;"; else out += c; break;
        // Parsers turn tabs and line breaks in attribute values into blanks; character references
        // keep them. In element text they can stay as they are.
        case '\t': if (attr) out += "&#9;"; else out += c; break;
        case '\n': if (attr) out += "&#10;"; else out += c; break;
        // Needed in text too, because parsers read a carriage return plus line feed as a single
        // line feed.
        case '\r': out += "&#13;"; break;
        default: out += c;
        }
    }
}

// A name as written: characters that XML names cannot hold (blanks, quotes,
// markup, ":" without a declared prefix) become "_", so that a name taken from
// data never makes a document unreadable.
std::string SafeName(const std::wstring& name) {
    std::wstring n;
    for (size_t i = 0; i < name.size(); ++i) {
        wchar_t c = name[i];
        // 0xD7 and 0xF7 are the multiplication and division signs, which stand among the accented
        // letters but are not allowed in names. The range from 0x2000 holds punctuation and
        // special blanks.
        bool letter = (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_' || (c >= 0xC0 && c != 0xD7 && c != 0xF7 && c < 0xFFFE && !(c >= 0x2000 && c <= 0x206F));
        bool more = letter || (c >= L'0' && c <= L'9') || c == L'-' || c == L'.' || c == 0xB7;
        // Digits, "-" and "." may follow but not begin a name, so they get a "_" in front. A first
        // character that is not allowed at all is simply replaced: " x" becomes "_x".
        if (i == 0 && !letter && more) n += L'_';  // "1st" -> "_1st"
        n += more ? c : L'_';
    }
    if (n.empty()) n = L"_";
    return cpp::w2utf8(n);
}

}  // namespace

// ---------------------------------------------------------------- CXMLElement

CXMLElement::CXMLElement(const std::wstring& tag, int children) : m_name(tag), m_children(children) {}
CXMLElement::CXMLElement(const std::string& tag, int children) : m_name(cpp::std2w(tag)), m_children(children) {}
CXMLElement::~CXMLElement() {}

const std::wstring& CXMLElement::getName() const { return m_name; }
std::wstring CXMLElement::getText() const { return m_text; }

// Attributes are kept as a list in the order they were added and searched one by one. value is
// left alone when there is no match.
bool CXMLElement::getAttr(const std::wstring& name, std::wstring& value) const {
    for (const auto& a : m_attrs)
        if (a.first == name) {
            value = a.second;
            return true;
        }
    return false;
}

const XmlAttributes& CXMLElement::getAttrs() const { return m_attrs; }
size_t CXMLElement::getChildCount() const { return m_elems.size(); }
// An index past the end gives a null pointer, not an exception.
IXmlElementPtr CXMLElement::getChild(size_t index) const {
    return index < m_elems.size() ? IXmlElementPtr(m_elems[index]) : IXmlElementPtr();
}
CXMLElementPtr CXMLElement::getElem(size_t index) const {
    return index < m_elems.size() ? m_elems[index] : CXMLElementPtr();
}

IXmlElementPtr CXMLElement::getXPath(const std::wstring& path) const {
    IXmlElementPtr self;
    try {
        // Select works with shared pointers, so this element has to be owned by one, as
        // make_shared arranges. For an element on the stack the result is null.
        self = std::const_pointer_cast<CXMLElement>(shared_from_this());
    } catch (const std::bad_weak_ptr&) {
        return IXmlElementPtr();  // not held by a shared pointer
    }
    return Select(self, path, 0);
}

// Keeps names unique: setting an attribute again changes its value and leaves its position in the
// list.
void CXMLElement::push_attr(const std::wstring& name, const std::wstring& value) {
    for (auto& a : m_attrs)
        if (a.first == name) {
            a.second = value;
            return;
        }
    m_attrs.emplace_back(name, value);
}
void CXMLElement::push_attr(const std::string& name, const std::string& value) {
    push_attr(cpp::std2w(name), cpp::std2w(value));
}
void CXMLElement::push_attr(const std::string& name, int value) { push_attr(name, std::to_string(value)); }

// Null and the element itself are not added, though child is returned either way. An ancestor must
// not be passed, because write would then recurse without end.
CXMLElementPtr CXMLElement::push_elem(const CXMLElementPtr& child) {
    if (child && child.get() != this) m_elems.push_back(child);
    return child;
}
CXMLElementPtr CXMLElement::push_elem(const std::string& tag, int children) {
    return push_elem(std::make_shared<CXMLElement>(tag, children));
}
void CXMLElement::setText(const std::wstring& text) { m_text = text; }
void CXMLElement::setText(const std::string& text) { m_text = cpp::std2w(text); }

// Writes this element and its subtree, indented by two blanks a level unless flags is
// XML_SAVE_COMPACT. Names are cleaned and values escaped here, at output, so the tree keeps them
// as they were set.
void CXMLElement::write(std::string& out, int flags, int depth) const {
    const bool indent = flags != XML_SAVE_COMPACT;
    if (indent) out.append(depth * 2, ' ');
    std::string name = SafeName(m_name);
    out += '<';
    out += name;
    for (const auto& a : m_attrs) {
        out += ' ';
        out += SafeName(a.first);
        out += "=\"";
        Escape(out, a.second, true);
        out += '"';
    }
    // An element with neither text nor children takes the short form, such as <a/>.
    if (m_elems.empty() && m_text.empty()) {
        out += "/>";
        if (indent) out += "\r\n";
        return;
    }
    out += '>';
    // Text comes before all children, because the tree stores it as one string without its place
    // among them.
    Escape(out, m_text, false);
    if (!m_elems.empty()) {
        if (indent) out += "\r\n";
        for (const auto& c : m_elems) c->write(out, flags, depth + 1);
        if (indent) out.append(depth * 2, ' ');
    }
    out += "</";
    out += name;
    out += '>';
    if (indent) out += "\r\n";
}

std::string CXMLElement::SaveToString(int flags) const {
    // The encoding named here has to match what Escape and SafeName produce, which is UTF-8.
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    if (flags != XML_SAVE_COMPACT) out += "\r\n";
    write(out, flags, 0);
    return out;
}

void CXMLElement::Save(std::ostream& out, int flags) const { out << SaveToString(flags); }

bool CXMLElement::Save(const std::string& path, int flags) const {
    return writeFile(path, SaveToString(flags));
}

// ---------------------------------------------------------------- parser

namespace {

// Copies the string, including embedded zeros, and does not free it. A null BSTR stands for an
// empty string.
std::wstring Bstr(BSTR b) { return b ? std::wstring(b, SysStringLen(b)) : std::wstring(); }

// Releases its interface at the end of the scope. The address operator hands out the bare pointer
// to be filled, so fill an object once: a second fill would lose the first reference. Copies would
// release the same interface twice.
template <class T>
struct Com {
    T* p = nullptr;
    ~Com() { if (p) p->Release(); }
    T** operator&() { return &p; }
    T* operator->() { return p; }
    explicit operator bool() const { return p != nullptr; }
};

// Elements nested deeper than this are refused: every reader of the tree walks
// it recursively, and no file of the system comes near it.
const int kMaxDepth = 1000;

// Copies a parsed element and its subtree into our own elements; null when the
// tree is nested too deeply. Children are walked by sibling links, so a wide
// element costs time in proportion to its children.
CXMLElementPtr Convert(IXMLDOMNode* node, int depth) {
    // The root has depth 0, so depth 1000 is the last one accepted. The null result passes up
    // through all callers, and the partly built tree is dropped.
    if (depth > kMaxDepth) return CXMLElementPtr();
    BSTR name = nullptr;
    node->get_nodeName(&name);
    CXMLElementPtr e = std::make_shared<CXMLElement>(Bstr(name));
    SysFreeString(name);
    Com<IXMLDOMNamedNodeMap> attrs;
    // The call can succeed without giving a map, so the pointer is tested as well.
    if (SUCCEEDED(node->get_attributes(&attrs)) && attrs) {
        long n = 0;
        attrs->get_length(&n);
        for (long i = 0; i < n; ++i) {
            // Declared inside the loop, so each attribute is released before the next one is
            // fetched.
            Com<IXMLDOMNode> a;
            if (FAILED(attrs->get_item(i, &a)) || !a) continue;
            BSTR an = nullptr, av = nullptr;
            a->get_nodeName(&an);
            a->get_text(&av);
            e->push_attr(Bstr(an), Bstr(av));
            SysFreeString(an);
            SysFreeString(av);
        }
    }
    std::wstring text;
    IXMLDOMNode* k = nullptr;
    if (FAILED(node->get_firstChild(&k))) k = nullptr;
    while (k) {
        DOMNodeType type = NODE_INVALID;
        k->get_nodeType(&type);
        // Child nodes other than elements, text and CDATA, such as comments, are passed over.
        if (type == NODE_ELEMENT) {
            CXMLElementPtr child = Convert(k, depth + 1);
            if (!child) {
                // k is a plain pointer, so it has to be released by hand before leaving early.
                k->Release();
                return CXMLElementPtr();
            }
            e->push_elem(child);
        } else if (type == NODE_TEXT || type == NODE_CDATA_SECTION) {
            VARIANT v;
            VariantInit(&v);
            // Pieces of text are joined in order: a<b/>c inside an element gives "ac".
            if (SUCCEEDED(k->get_nodeValue(&v)) && v.vt == VT_BSTR) text += Bstr(v.bstrVal);
            VariantClear(&v);
        }
        IXMLDOMNode* next = nullptr;
        // The sibling is fetched before k is released, since k is needed to reach it.
        if (FAILED(k->get_nextSibling(&next))) next = nullptr;
        k->Release();
        k = next;
    }
    e->setText(text);
    return e;
}

// The text before the root element as code units: UTF-32 and UTF-16 in either
// byte order (with or without a byte order mark), else byte by byte, which
// keeps the markup characters of UTF-8 and every 8-bit code page.
struct PrologUnits {
    // A reference, not a copy: the string must outlive this object.
    const std::string& bytes;
    int width = 1;
    bool big = false;
    size_t first = 0;  // after a byte order mark
    size_t count = 0;

    explicit PrologUnits(const std::string& text) : bytes(text) {
        // A missing byte reads as 0x100, which no real byte equals, so short input needs no
        // separate length tests.
        auto b = [&](size_t i) { return i < bytes.size() ? (unsigned char)bytes[i] : 0x100u; };
        // The order of these tests matters. The UTF-32 mark FF FE 00 00 begins with the UTF-16
        // mark FF FE, so four-byte forms are tried first. Without a mark, the position of zero
        // bytes around the first character tells the width and the byte order.
        if (b(0) == 0xFF && b(1) == 0xFE && b(2) == 0 && b(3) == 0) width = 4, first = 4;
        else if (b(0) == 0 && b(1) == 0 && b(2) == 0xFE && b(3) == 0xFF) width = 4, big = true, first = 4;
        else if (b(0) == '<' && b(1) == 0 && b(2) == 0 && b(3) == 0) width = 4;
        else if (b(0) == 0 && b(1) == 0 && b(2) == 0 && b(3) == '<') width = 4, big = true;
        else if (b(0) == 0xFF && b(1) == 0xFE) width = 2, first = 2;
        else if (b(0) == 0xFE && b(1) == 0xFF) width = 2, big = true, first = 2;
        else if (b(0) != 0 && b(1) == 0) width = 2;
        else if (b(0) == 0 && b(1) != 0) width = 2, big = true;
        else if (b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF) first = 3;
        // Counts complete units only, so bytes left over at the end are ignored and an index below
        // count stays inside the string.
        count = bytes.size() > first ? (bytes.size() - first) / width : 0;
    }
    unsigned operator[](size_t i) const {
        const size_t at = first + i * width;
        unsigned u = 0;
        // Puts the bytes together by their order: 00 3C in big-endian and 3C 00 in little-endian
        // both give 0x3C, which is "<".
        for (int k = 0; k < width; ++k) u |= unsigned((unsigned char)bytes[at + k]) << (8 * (big ? width - 1 - k : k));
        return u;
    }
};

enum Prolog { kPrologClean, kPrologDoctype, kPrologUnended };

// What comes before the root element: only blanks, comments and processing
// instructions are let through; a document type declaration (or any other
// "<!" markup) is refused, however much comes before it, and a comment or
// instruction that never ends is refused as damaged.
Prolog ScanProlog(const std::string& bytes) {
    const PrologUnits u(bytes);
    const size_t n = u.count;
    auto at = [&](size_t i, const char* s) {
        for (size_t k = 0; s[k]; ++k)
            if (i + k >= n || u[i + k] != (unsigned char)s[k]) return false;
        return true;
    };
    // Returns n when s is not found, which is never a valid match position.
    auto find = [&](size_t from, const char* s) {
        for (size_t i = from; i < n; ++i)
            if (at(i, s)) return i;
        return n;
    };
    size_t pos = 0;
    for (;;) {
        while (pos < n && (u[pos] == ' ' || u[pos] == '\t' || u[pos] == '\r' || u[pos] == '\n')) ++pos;
        if (pos >= n || u[pos] != '<') return kPrologClean;  // the parser judges the rest
        // Must be tested before "<!", which a comment also begins with; otherwise comments would
        // be refused as declarations.
        if (at(pos, "<!--")) {
            // Starts behind the opening mark, so that its own dashes cannot serve as part of the
            // end: "<!-->" does not close the comment.
            size_t end = find(pos + 4, "-->");
            if (end >= n) return kPrologUnended;
            pos = end + 3;
        } else if (at(pos, "<?")) {
            size_t end = find(pos + 2, "?>");
            if (end >= n) return kPrologUnended;
            pos = end + 2;
        } else if (at(pos, "<!")) {
            return kPrologDoctype;
        } else {
            return kPrologClean;  // the root element
        }
    }
}

const IID kIID_IXMLDOMDocument2 = {0x2933bf95, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};

struct ComScope {
    bool owned;
    // On a thread already set up with the other threading model this call fails, yet COM can be
    // used. In that case there is nothing to undo, and CoUninitialize must not run. Each success,
    // including a repeated one, has to be balanced.
    ComScope() { owned = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)); }
    ~ComScope() { if (owned) CoUninitialize(); }
};

}  // namespace

CXMLFile::CXMLFile() {}
CXMLFile::~CXMLFile() {}

// Text in the ANSI code page without a declared encoding (as older files may be):
// not valid UTF-8, no byte order mark, no "encoding" in the declaration.
static bool IsUndeclaredAnsi(const std::string& bytes) {
    // Either a UTF-16 mark, or a zero second byte as in little-endian UTF-16 without a mark.
    if (bytes.size() >= 2 && ((unsigned char)bytes[0] >= 0xFE || bytes[1] == 0)) return false;  // UTF-16
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return false;
    if (bytes.compare(0, 5, "<?xml") == 0) {
        size_t end = bytes.find("?>");
        // Looks in the declaration alone, so the word "encoding" further down in the document does
        // not count.
        if (bytes.substr(0, end).find("encoding") != std::string::npos) return false;
    }
    // The strict flag makes the call return 0 at the first invalid sequence. Plain ASCII is valid
    // UTF-8 and so needs no conversion.
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), (int)bytes.size(), nullptr, 0) == 0;
}

// Turns text into the element tree in m_root. name serves the messages only. The old tree is
// dropped first, so after a failure there is no root; status and error then say why. On success
// error is left as it was.
bool CXMLFile::parse(const std::string& input, const std::string& name, int& status, std::string& error) {
    m_root.reset();
    // XML without a declared encoding is read as UTF-8, so older ANSI text is converted first. In
    // code page 1252, for example, the byte E9 becomes C3 A9.
    const std::string bytes = IsUndeclaredAnsi(input) ? cpp::w2utf8(cpp::std2w(input)) : input;
    if (bytes.empty()) {
        status = XML_ERR_DAMAGED;
        error = "XML error in " + name + " at line 1, column 1: the document is empty";
        return false;
    }
    // Runs before the parser is created, so a refused document never reaches it.
    switch (ScanProlog(bytes)) {
    case kPrologDoctype:
        status = XML_ERR_DTD;
        error = "XML error in " + name + ": document type declarations are not allowed";
        return false;
    case kPrologUnended:
        status = XML_ERR_DAMAGED;
        error = "XML error in " + name + ": a comment or processing instruction before the root element never ends";
        return false;
    case kPrologClean:
        break;
    }
    // Declared before the COM pointers: locals are destroyed in reverse order, so the interfaces
    // are released before COM is shut down.
    ComScope com;
    CLSID clsid;
    Com<IXMLDOMDocument2> doc;
    if (FAILED(CLSIDFromProgID(L"Msxml2.DOMDocument.6.0", &clsid)) ||
        FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, kIID_IXMLDOMDocument2, (void**)&doc)) || !doc) {
        status = XML_ERR_PARSER;
        error = "Cannot read " + name + ": MSXML 6 is not available";
        return false;
    }
    // Makes load return only when the document is complete, which the checks after it rely on.
    doc->put_async(VARIANT_FALSE);
    doc->put_validateOnParse(VARIANT_FALSE);
    doc->put_resolveExternals(VARIANT_FALSE);
    // Drops text made up only of blanks, so the indentation between elements does not end up in
    // their text.
    doc->put_preserveWhiteSpace(VARIANT_FALSE);
    {
        VARIANT v;
        v.vt = VT_BOOL;
        v.boolVal = VARIANT_TRUE;
        BSTR p = SysAllocString(L"ProhibitDTD");
        doc->setProperty(p, v);
        SysFreeString(p);
        v.boolVal = VARIANT_FALSE;
        p = SysAllocString(L"AllowDocumentFunction");
        doc->setProperty(p, v);
        SysFreeString(p);
    }
    // Passed as raw bytes so that the parser itself works out the encoding from the byte order
    // mark or the declaration.
    SAFEARRAY* sa = SafeArrayCreateVector(VT_UI1, 0, (ULONG)bytes.size());
    if (!sa) {
        status = XML_ERR_PARSER;
        error = "Cannot read " + name + ": out of memory";
        return false;
    }
    void* data = nullptr;
    SafeArrayAccessData(sa, &data);
    memcpy(data, bytes.data(), bytes.size());
    SafeArrayUnaccessData(sa);
    VARIANT src;
    VariantInit(&src);
    src.vt = VT_ARRAY | VT_UI1;
    src.parray = sa;
    VARIANT_BOOL ok = VARIANT_FALSE;
    HRESULT hr = doc->load(src, &ok);
    // src owns the array, so this frees it too; sa must not be used or destroyed afterwards.
    VariantClear(&src);
    Com<IXMLDOMElement> root;
    if (SUCCEEDED(hr) && ok == VARIANT_TRUE) doc->get_documentElement(&root);
    // A missing root stands for every way loading can fail, so this single test covers them.
    if (!root) {
        long line = 0, col = 0;
        std::wstring reason;
        Com<IXMLDOMParseError> pe;
        if (SUCCEEDED(doc->get_parseError(&pe)) && pe) {
            BSTR r = nullptr;
            pe->get_reason(&r);
            reason = Bstr(r);
            SysFreeString(r);
            pe->get_line(&line);
            pe->get_linepos(&col);
        }
        // The parser's reason can hold line breaks; it is made into one line to fit the message.
        std::string why = cpp::Trim(cpp::LFCR2space(cpp::w2std(reason)));
        if (why.empty()) why = "the document is not well-formed XML";
        status = XML_ERR_DAMAGED;
        error = "XML error in " + name + " at line " + std::to_string(line) + ", column " + std::to_string(col) +
                ": " + why;
        return false;
    }
    // Whatever the text looked like to us, a document the parser saw a type
    // declaration in is refused as well.
    Com<IXMLDOMDocumentType> doctype;
    if (SUCCEEDED(doc->get_doctype(&doctype)) && doctype) {
        status = XML_ERR_DTD;
        error = "XML error in " + name + ": document type declarations are not allowed";
        return false;
    }
    // Convert copies everything, so the tree stays usable after the document and COM are gone. The
    // node is only lent to it.
    m_root = Convert(root.p, 0);
    if (!m_root) {
        status = XML_ERR_DAMAGED;
        error = "XML error in " + name + ": elements are nested more than " + std::to_string(kMaxDepth) +
                " levels deep";
        return false;
    }
    status = XML_OK;
    return true;
}

// Callers must check the return value and not status alone, because an unreadable file gives false
// with XML_OK. The path is remembered even then.
bool CXMLFile::Load(const std::string& path, int& status, std::string& error) {
    m_path = path;
    m_root.reset();
    std::string bytes;
    if (!readFile(path, bytes)) {
        status = XML_OK;  // nothing read: the caller may try another file
        error = "Cannot open XML file " + path + ": " + cpp::GetLastErrorMsg();
        return false;
    }
    return parse(bytes, path, status, error);
}

bool CXMLFile::Load(std::istream& in, int& status, std::string& error) {
    std::ostringstream o;
    // Reads from the stream's current position to its end. A stream with nothing left gives empty
    // text, which parse reports as damaged.
    o << in.rdbuf();
    m_path.clear();
    return parse(o.str(), "the XML text", status, error);
}

bool CXMLFile::LoadText(const std::string& text, int& status, std::string& error) {
    m_path.clear();
    return parse(text, "the XML text", status, error);
}

IXmlElementPtr CXMLFile::getRoot() const { return m_root; }
CXMLElementPtr CXMLFile::getRootElem() const { return m_root; }
// The path starts below the root, so the root's own name is left out: for <a><b/></a> use "b". An
// empty path gives the root, and without a loaded document the result is null.
IXmlElementPtr CXMLFile::get(const std::wstring& path) const {
    return m_root ? m_root->getXPath(path) : IXmlElementPtr();
}
IXmlElementPtr CXMLFile::get(const std::string& path) const { return get(cpp::std2w(path)); }

// ---------------------------------------------------------------- attribute readers

std::wstring obligAttrW(const IXmlElement& element, const std::wstring& name) {
    std::wstring v;
    // Only a missing attribute throws; an empty value is returned as it is.
    if (!element.getAttr(name, v)) throw std::runtime_error("missing attribute " + cpp::w2std(name));
    return v;
}

std::string obligAttr(const IXmlElement& element, const std::string& name) {
    std::string v;
    if (!element.getAttrA(name, v)) throw std::runtime_error("missing attribute " + name);
    return v;
}

std::string obligAttr(const IXmlElementPtr& element, const std::string& name) {
    // A null element gives the same exception as a missing attribute, so the result of a path
    // search can be passed straight in.
    if (!element) throw std::runtime_error("missing attribute " + name);
    return obligAttr(*element, name);
}

int getIntAttr(const IXmlElement& element, const std::string& name, int def) {
    std::string v;
    if (!element.getAttrA(name, v)) return def;
    bool ok = false;
    int r = cpp::atoi(v, ok);
    // def also covers values that are not plain numbers or do not fit an int, so "12px" gives def
    // and not 12.
    return ok ? r : def;
}

bool getBoolAttr(const IXmlElement& element, const std::string& name, bool def) {
    std::string v;
    // A blank value counts as missing. An unknown word such as "maybe" does not give def but
    // false, from str2bool.
    if (!element.getAttrA(name, v) || cpp::Trim(v).empty()) return def;
    return cpp::str2bool(v);
}

// Reads "left,top,right,bottom", with blanks allowed around the numbers: "10, 20, 300, 200" is
// valid. rect is written only after all four have been read, so on false it keeps its old values.
// The order of the edges is not checked.
bool getRectAttr(const IXmlElement& element, const std::string& name, RECT& rect) {
    std::string v;
    if (!element.getAttrA(name, v)) return false;
    std::vector<std::string> parts = cpp::split(v, ',');
    if (parts.size() != 4) return false;
    int n[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        n[i] = cpp::atoi(parts[i], ok);
        if (!ok) return false;
    }
    rect.left = n[0];
    rect.top = n[1];
    rect.right = n[2];
    rect.bottom = n[3];
    return true;
}
