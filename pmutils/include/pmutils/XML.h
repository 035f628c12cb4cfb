#pragma once
// XML documents: parsed by MSXML 6 (Msxml2.DOMDocument.6.0; DTDs and external
// entities are refused) into a tree of our own elements, and written by us as
// UTF-8 with a declaration, attributes in the order they were added.
//
// Elements own their subtree through shared pointers: an element taken from a
// document stays valid after the document (CXMLFile) is gone.
//
// Texts are wide (UTF-16); the "A" helpers convert from/to the ANSI code page.
#include <pmutils/export.h>
#include <windows.h>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

class IXmlElement;
class CXMLElement;
typedef std::shared_ptr<IXmlElement> IXmlElementPtr;
typedef std::shared_ptr<CXMLElement> CXMLElementPtr;
typedef std::vector<std::pair<std::wstring, std::wstring> > XmlAttributes;

// Read access to one element.
class PMUTILS_API IXmlElement {
public:
    virtual ~IXmlElement();
    virtual const std::wstring& getName() const = 0;
    // The element's own text (concatenated text and CDATA children).
    virtual std::wstring getText() const = 0;
    // false (value untouched) when there is no such attribute.
    virtual bool getAttr(const std::wstring& name, std::wstring& value) const = 0;
    virtual const XmlAttributes& getAttrs() const = 0;
    virtual size_t getChildCount() const = 0;
    // Child element at index (document order); null when out of range.
    virtual IXmlElementPtr getChild(size_t index) const = 0;
    // The element a path selects from this element, or null. Paths:
    //   ""            this element
    //   "a/b/"        child "a", its child "b" (a trailing "/" is allowed)
    //   "tag[@n=v]"   a child "tag" whose attribute n equals v; the value is taken
    //                 literally (unquoted) up to the step's closing "]", so it may
    //                 hold "/" and "]"
    //   "*", "."      any child name; this element
    // When several elements match, the first in document order is taken.
    virtual IXmlElementPtr getXPath(const std::wstring& path) const = 0;

    // ANSI helpers.
    std::string getNameA() const;
    std::string getTextA() const;
    bool getAttrA(const std::string& name, std::string& value) const;
    std::string getAttrDefA(const std::string& name, const std::string& def) const;
    IXmlElementPtr getXPathA(const std::string& path) const;
};

// An element that is built (and can be read). Add children with push_elem.
class PMUTILS_API CXMLElement : public IXmlElement, public std::enable_shared_from_this<CXMLElement> {
public:
    // children: the element is laid out with its children on lines of their own
    // (1); 0 lets the writer decide (children still get their own lines when indenting).
    explicit CXMLElement(const std::wstring& tag, int children = 0);
    explicit CXMLElement(const std::string& tag, int children = 0);
    ~CXMLElement() override;

    const std::wstring& getName() const override;
    std::wstring getText() const override;
    bool getAttr(const std::wstring& name, std::wstring& value) const override;
    const XmlAttributes& getAttrs() const override;
    size_t getChildCount() const override;
    IXmlElementPtr getChild(size_t index) const override;
    IXmlElementPtr getXPath(const std::wstring& path) const override;

    // Appends an attribute (an existing one of that name gets the new value in its place).
    void push_attr(const std::wstring& name, const std::wstring& value);
    void push_attr(const std::string& name, const std::string& value);  // ANSI
    void push_attr(const std::string& name, int value);
    // Appends a child element and returns it.
    CXMLElementPtr push_elem(const CXMLElementPtr& child);
    CXMLElementPtr push_elem(const std::string& tag, int children = 0);
    void setText(const std::wstring& text);
    void setText(const std::string& text);  // ANSI
    CXMLElementPtr getElem(size_t index) const;

    // Save flags: 0 writes one line; XML_SAVE_INDENT (2) and XML_SAVE_TRANSLATION
    // (100) write one element per line, indented by two blanks.
    enum { XML_SAVE_COMPACT = 0, XML_SAVE_INDENT = 2, XML_SAVE_TRANSLATION = 100 };
    // Writes the document (declaration + this element as root) as UTF-8.
    bool Save(const std::string& path, int flags = XML_SAVE_INDENT) const;
    void Save(std::ostream& out, int flags = XML_SAVE_INDENT) const;
    std::string SaveToString(int flags = XML_SAVE_INDENT) const;  // UTF-8 bytes

private:
    void write(std::string& out, int flags, int depth) const;
    std::wstring m_name;
    std::wstring m_text;
    int m_children;
    XmlAttributes m_attrs;
    std::vector<CXMLElementPtr> m_elems;
};

// Load status values. A file that cannot be opened or read fails with XML_OK:
// nothing was read, so a caller with a chain of candidate files goes on to the
// next one. A non-zero status means the file was read and is unusable.
enum {
    XML_OK = 0,
    XML_ERR_DAMAGED = 2,  // not well-formed XML (or empty)
    XML_ERR_DTD = 3,      // holds a document type declaration (refused)
    XML_ERR_PARSER = 4,   // the XML parser is not available
};

class PMUTILS_API CXMLFile {
public:
    CXMLFile();
    ~CXMLFile();
    // true on success (status XML_OK). On failure: status as above and an error
    // text naming the file and the reason (with line and column for damaged XML).
    bool Load(const std::string& path, int& status, std::string& error);
    // From a stream of XML text: UTF-8, UTF-16 or the encoding its declaration
    // names; text without a declared encoding that is not UTF-8 is read in the ANSI
    // code page (older files). Files are read the same way.
    bool Load(std::istream& in, int& status, std::string& error);
    bool LoadText(const std::string& text, int& status, std::string& error);
    IXmlElementPtr getRoot() const;
    CXMLElementPtr getRootElem() const;
    // getRoot()->getXPath(path), null when there is no root.
    IXmlElementPtr get(const std::string& path) const;
    IXmlElementPtr get(const std::wstring& path) const;
    const std::string& getPath() const { return m_path; }

private:
    bool parse(const std::string& input, const std::string& name, int& status, std::string& error);
    CXMLElementPtr m_root;
    std::string m_path;
};

// The value of a required attribute; throws std::runtime_error("missing attribute " + name).
PMUTILS_API std::string obligAttr(const IXmlElementPtr& element, const std::string& name);
PMUTILS_API std::string obligAttr(const IXmlElement& element, const std::string& name);
PMUTILS_API std::wstring obligAttrW(const IXmlElement& element, const std::wstring& name);

// Typed attribute readers: the default when the attribute is missing or unreadable.
PMUTILS_API int getIntAttr(const IXmlElement& element, const std::string& name, int def);
PMUTILS_API bool getBoolAttr(const IXmlElement& element, const std::string& name, bool def);
// "left,top,right,bottom" (blanks allowed); false and rect untouched unless four numbers.
PMUTILS_API bool getRectAttr(const IXmlElement& element, const std::string& name, RECT& rect);
