#pragma once
// The XML objects handed across interfaces: IXmlNode over one element or over a
// loaded file's root, IXmlBuilder over an element under construction.
#include <pelmora.h>
#include <comkit/comkit.h>
#include <pmutils/XML.h>
#include <memory>
#include <string>
#include "XmlPtr.h"

// Host-only: the element behind one of the host's own nodes and builders, so
// that host code can keep or copy a subtree exactly (attributes, text, order).
struct IXmlElementSource : public IUnknown {
    virtual IXmlElementPtr GetSourceElement() = 0;
};
__CRT_UUID_DECL(IXmlElementSource, 0x5d0c1f3a, 0x8b41, 0x4c8e, 0x9a, 0x1e, 0x3b, 0x72, 0x64, 0x0d, 0xa1, 0x57)

// The element of a host node or builder; null for anything else (a plug-in's own node).
IXmlElementPtr ElementOfNode(IUnknown* object);
// A deep copy (name, attributes in order, text, child elements) that can be
// pushed into a document under construction.
CXMLElementPtr CopyElement(const IXmlElementPtr& element);
// Appends a copy of the element under the builder's element; false when the
// builder is not the host's own.
bool AppendElementCopy(IXmlBuilder* builder, const IXmlElementPtr& element);

// A node over the root of a file the host loads and may drop again. Until a
// document is loaded, and after it was dropped, every method answers E_FAIL.
class CXmlNodeFile : public comkit::Dispatch<IXmlNode> {
public:
    // Loads a document into the file object (see CXMLFile::Load).
    bool Load(const std::string& path, int& status, std::string& error);
    // The file object (null after DropFile).
    std::shared_ptr<CXMLFile> GetFile() const { return m_file; }
    // Drops the document; nodes taken from it earlier stay valid.
    void DropFile() { m_file.reset(); }

    // IXmlNode
    STDMETHOD(GetName)(BSTR* name) override;
    STDMETHOD(GetBody)(BSTR* body) override;
    STDMETHOD(GetAttribute)(BSTR name, BSTR* value) override;
    STDMETHOD(GetNode)(BSTR path, IXmlNode** node) override;
    STDMETHOD(GetChildCount)(int* count) override;
    STDMETHOD(GetChild)(int index, IXmlNode** node) override;

protected:
    CXmlNodeFile();
    virtual ~CXmlNodeFile();

private:
    IXmlElementPtr Root() const;
    std::shared_ptr<CXMLFile> m_file;
};

// A node over one element.
HRESULT CreateXmlNode(IXmlNode** node, const IXmlElementPtr& element);
// A builder over one element (shared with whoever made it).
HRESULT CreateXmlBuilder(IXmlBuilder** builder, const CXMLElementPtr& element);
// A file-backed node with an empty file object (one reference, the caller's).
HRESULT CreateXmlNodeFile(CXmlNodeFile** node);
// Loads a file; true and the node when the load reports success, else false and the error text.
bool OpenXmlNode(IXmlNode** node, const std::string& path, std::string& error);
// The same, but also false when the load's status is not 0 (damaged files).
bool OpenXmlNodeChecked(IXmlNode** node, const std::string& path, std::string& error);

// True for a valid XML name without a namespace prefix; builders refuse other
// tags and attribute names.
bool IsXmlName(const std::wstring& name);

// Smart-pointer forms.
pm::CXmlNodePtr CreateXmlNodePtr(const IXmlElementPtr& element);
pm::CXmlBuilderPtr CreateXmlBuilderPtr(const CXMLElementPtr& element);
