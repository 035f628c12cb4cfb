#pragma once
// Typed wrappers of the XML views handed across interfaces: IXmlNode (read-only)
// and IXmlBuilder (write-only). Texts are ANSI std::string.
#include <pelmora.h>
#include <map>
#include <string>
#include "InterfacePtr.h"

namespace pm {

class CXmlChildIterator;

// An empty wrapper (a node that was not found) answers like a node without
// name, body, attributes or children, so lookups can be chained.
class CXmlNodePtr : public CInterfacePtr<IXmlNode> {
public:
    CXmlNodePtr() {}
    CXmlNodePtr(IXmlNode* p) : CInterfacePtr<IXmlNode>(p) {}
    CXmlNodePtr(const CInterfacePtr<IXmlNode>& p) : CInterfacePtr<IXmlNode>(p) {}
    // Takes over a reference the caller already owns.
    static CXmlNodePtr Adopt(IXmlNode* p) { return CXmlNodePtr(CInterfacePtr<IXmlNode>::Adopt(p)); }

    // The tag and the text content (empty when the call fails).
    std::string GetName() const;
    std::string GetBody() const;
    // true and value set when the attribute exists; value untouched otherwise.
    bool GetAttribute(const std::string& name, std::string& value) const;
    std::string GetAttributeDef(const std::string& name, const std::string& def) const;
    // Throws std::runtime_error("missing attribute " + name) when missing.
    std::string GetRequiredAttribute(const std::string& name) const;
    // The node a path selects ("a/b/", "tag[@attr=value]"), or null.
    CXmlNodePtr GetNode(const std::string& path) const;
    int GetChildCount() const;
    CXmlNodePtr GetChild(int index) const;

    CXmlChildIterator begin() const;
    CXmlChildIterator end() const;
};

// Walks the children of a node; asks for the child count on every step.
class CXmlChildIterator {
public:
    CXmlChildIterator() : m_index(0) {}
    CXmlChildIterator(const CXmlNodePtr& node, int index) : m_node(node), m_index(index) {}

    CXmlNodePtr operator*() const { return m_node.GetChild(m_index); }
    CXmlChildIterator& operator++();
    bool operator==(const CXmlChildIterator& o) const
    {
        return m_node.get() == o.m_node.get() && m_index == o.m_index;
    }
    bool operator!=(const CXmlChildIterator& o) const { return !(*this == o); }
    int Index() const { return m_index; }

private:
    CXmlNodePtr m_node;
    int m_index;
};

class CXmlBuilderPtr : public CInterfacePtr<IXmlBuilder> {
public:
    CXmlBuilderPtr() {}
    CXmlBuilderPtr(IXmlBuilder* p) : CInterfacePtr<IXmlBuilder>(p) {}
    CXmlBuilderPtr(const CInterfacePtr<IXmlBuilder>& p) : CInterfacePtr<IXmlBuilder>(p) {}
    static CXmlBuilderPtr Adopt(IXmlBuilder* p) { return CXmlBuilderPtr(CInterfacePtr<IXmlBuilder>::Adopt(p)); }

    // The builder of a new child element (null when the call fails).
    CXmlBuilderPtr AddChild(const std::string& tag) const;
    bool AddAttribute(const std::string& name, const std::string& value) const;
};

// Attribute writers: the value through a text stream (an integer in decimal).
void AddStringAttribute(const CXmlBuilderPtr& builder, const std::string& name, const std::string& value);
void AddIntAttribute(const CXmlBuilderPtr& builder, const std::string& name, int value);

// QueryInterface for IXmlNode (null when not supported).
CXmlNodePtr QueryXmlNode(IUnknown* object);

// The child tag[@attribute=value] (value unquoted), or null.
CXmlNodePtr FindChildByAttribute(const CXmlNodePtr& node, const std::string& tag, const std::string& attribute,
                                 const std::string& value);
// For every child named tag that has both attributes: map[key] = value (a later
// child wins). True when the map is not empty afterwards.
bool ReadAttributeMap(const CXmlNodePtr& node, const std::string& tag, const std::string& keyAttribute,
                      const std::string& valueAttribute, std::map<std::string, std::string>& map);

}  // namespace pm
