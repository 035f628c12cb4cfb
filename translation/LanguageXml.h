#pragma once
// The small part of the companion library's XML classes that language files,
// plug-in sections, the translation cache and the ".new" files need.
#include <memory>
#include <string>
#include <vector>

class IXmlElement;
class CXMLElement;

// A read-only element of a loaded document; it stays valid after the document
// is dropped. A default-constructed element is null.
class CLanguageElement {
public:
    CLanguageElement() = default;
    explicit CLanguageElement(std::shared_ptr<IXmlElement> element) : element_(std::move(element)) {}

    bool IsNull() const { return !element_; }
    std::string Tag() const;
    // The first child element with this tag, or a null element.
    CLanguageElement Child(const char* tag) const;
    // Every child element, in document order.
    std::vector<CLanguageElement> Children() const;
    // The attribute's text; false (and value untouched) when it is missing.
    bool Attribute(const char* name, std::wstring& value) const;
    std::wstring AttributeW(const char* name, const std::wstring& fallback = std::wstring()) const;
    // The same, converted to the ANSI code page.
    std::string AttributeA(const char* name, const std::string& fallback = std::string()) const;

private:
    std::shared_ptr<IXmlElement> element_;
};

// Reads an XML file; false with the reader's error text when it cannot be read
// or the reader reports an error.
bool LoadLanguageDocument(const std::string& path, CLanguageElement& root, std::string& error);

// An element under construction, saved as a UTF-8 file.
class CLanguageWriter {
public:
    CLanguageWriter(const std::string& tag, bool withChildren);
    void Attribute(const std::string& name, const std::wstring& value);
    void Attribute(const std::string& name, const std::string& value);
    CLanguageWriter AddChild(const std::string& tag, bool withChildren);
    bool Save(const std::string& path, int option) const;

private:
    explicit CLanguageWriter(std::shared_ptr<CXMLElement> element) : element_(std::move(element)) {}
    std::shared_ptr<CXMLElement> element_;
};
