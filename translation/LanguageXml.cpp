/*
 * Wraps the XML classes of pmutils behind two small handle types, one for reading and one for
 * writing. LoadLanguageDocument yields the root element, from which callers walk down with Child
 * and Children and read attributes with a fallback; CLanguageWriter builds a tree from its root
 * down and saves it. Null elements are accepted by all the read methods, so lookups can be chained
 * without checks in between.
 */
#include <windows.h>
#include "LanguageXml.h"

#include <pmutils/Texts.h>
#include <pmutils/XML.h>

std::string CLanguageElement::Tag() const { return element_ ? element_->getNameA() : std::string(); }

CLanguageElement CLanguageElement::Child(const char* tag) const
{
    if (!element_)
        return CLanguageElement();
    const std::wstring wanted = std2w(tag);
    for (size_t i = 0, n = element_->getChildCount(); i < n; ++i) {
        // The shared pointer keeps the child alive for the element returned to the caller.
        IXmlElementPtr child = element_->getChild(i);
        if (child && child->getName() == wanted)
            return CLanguageElement(child);
    }
    return CLanguageElement();
}

std::vector<CLanguageElement> CLanguageElement::Children() const
{
    std::vector<CLanguageElement> children;
    if (!element_)
        return children;
    for (size_t i = 0, n = element_->getChildCount(); i < n; ++i)
        if (IXmlElementPtr child = element_->getChild(i))
            children.emplace_back(child);
    return children;
}

bool CLanguageElement::Attribute(const char* name, std::wstring& value) const
{
    return element_ && element_->getAttr(std2w(name), value);
}

// The fallback replaces an attribute that is missing, not one that was found with an empty text.
std::wstring CLanguageElement::AttributeW(const char* name, const std::wstring& fallback) const
{
    std::wstring value;
    return Attribute(name, value) ? value : fallback;
}

std::string CLanguageElement::AttributeA(const char* name, const std::string& fallback) const
{
    std::wstring value;
    return Attribute(name, value) ? w2std(value) : fallback;
}

bool LoadLanguageDocument(const std::string& path, CLanguageElement& root, std::string& error)
{
    CXMLFile file;
    int status = 0;
    // Load can succeed and still report a nonzero status; both count as failure, and root keeps
    // its old value.
    if (!file.Load(path, status, error) || status != 0)
        return false;
    IXmlElementPtr r = file.getRoot();
    if (!r) {
        error = "The file " + path + " has no root element.";
        return false;
    }
    root = CLanguageElement(r);
    return true;
}

CLanguageWriter::CLanguageWriter(const std::string& tag, bool withChildren)
    : element_(std::make_shared<CXMLElement>(tag, withChildren ? 1 : 0))
{
}

void CLanguageWriter::Attribute(const std::string& name, const std::wstring& value)
{
    element_->push_attr(std2w(name), value);
}

void CLanguageWriter::Attribute(const std::string& name, const std::string& value)
{
    element_->push_attr(name, value);
}

CLanguageWriter CLanguageWriter::AddChild(const std::string& tag, bool withChildren)
{
    return CLanguageWriter(element_->push_elem(tag, withChildren ? 1 : 0));
}

bool CLanguageWriter::Save(const std::string& path, int option) const { return element_->Save(path, option); }
