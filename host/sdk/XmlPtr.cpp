/*
 * Reads and writes XML through COM views with narrow strings, treating an empty wrapper as an
 * empty node. Each member that calls the interface tests m_p first, so a failed GetNode or
 * GetChild can be followed by more calls without a check. Iteration goes through GetChildCount and
 * GetChild, and the search and map helpers are built on those members.
 */
#include "XmlPtr.h"
#include <sstream>
#include <stdexcept>
#include "BstrConv.h"

namespace pm {

std::string CXmlNodePtr::GetName() const
{
    if (!m_p) return std::string();
    COutBstr s;
    return SUCCEEDED(m_p->GetName(&s)) ? s.Str() : std::string();
}

std::string CXmlNodePtr::GetBody() const
{
    if (!m_p) return std::string();
    COutBstr s;
    return SUCCEEDED(m_p->GetBody(&s)) ? s.Str() : std::string();
}

bool CXmlNodePtr::GetAttribute(const std::string& name, std::string& value) const
{
    if (!m_p) return false;
    COutBstr s;
    // value is written only after success, which is what lets callers keep a preset. An attribute
    // that exists with empty text still returns true.
    if (FAILED(m_p->GetAttribute(CTempBstr(name), &s))) return false;
    value = s.Str();
    return true;
}

std::string CXmlNodePtr::GetAttributeDef(const std::string& name, const std::string& def) const
{
    std::string v;
    // def stands in only for a missing attribute; one that is present but empty gives an empty
    // string.
    return GetAttribute(name, v) ? v : def;
}

std::string CXmlNodePtr::GetRequiredAttribute(const std::string& name) const
{
    std::string v;
    // An empty wrapper ends here too, since GetAttribute returns false for it.
    if (!GetAttribute(name, v)) throw std::runtime_error("missing attribute " + name);
    return v;
}

CXmlNodePtr CXmlNodePtr::GetNode(const std::string& path) const
{
    CXmlNodePtr r;
    if (!m_p) return r;
    if (FAILED(m_p->GetNode(CTempBstr(path), r.Out()))) r.reset();
    return r;
}

int CXmlNodePtr::GetChildCount() const
{
    if (!m_p) return 0;
    int n = 0;
    if (FAILED(m_p->GetChildCount(&n))) return 0;
    return n;
}

CXmlNodePtr CXmlNodePtr::GetChild(int index) const
{
    CXmlNodePtr r;
    if (!m_p) return r;
    if (FAILED(m_p->GetChild(index, r.Out()))) r.reset();
    return r;
}

CXmlChildIterator CXmlNodePtr::begin() const
{
    // A node without children must start at end(); otherwise the loop would run once with a null
    // child.
    if (m_p && GetChildCount() > 0) return CXmlChildIterator(*this, 0);
    return end();
}

CXmlChildIterator CXmlNodePtr::end() const { return CXmlChildIterator(); }

CXmlChildIterator& CXmlChildIterator::operator++()
{
    if (!m_node) return *this;
    // Asked anew on each step, so the walk ends early if children disappear or the count call
    // fails, which gives 0.
    int count = m_node.GetChildCount();
    ++m_index;
    if (m_index >= count) {
        // Null node and index 0 are exactly what end() builds, so the comparison ends the loop.
        // With 2 children the index goes 0, 1, then 2, which is not below 2, and both fields are
        // reset.
        m_node.reset();
        m_index = 0;
    }
    return *this;
}

CXmlBuilderPtr CXmlBuilderPtr::AddChild(const std::string& tag) const
{
    CXmlBuilderPtr r;
    if (!m_p) return r;
    // A null result makes later AddChild and AddAttribute calls on it do nothing.
    if (FAILED(m_p->AddChild(CTempBstr(tag), r.Out()))) r.reset();
    return r;
}

bool CXmlBuilderPtr::AddAttribute(const std::string& name, const std::string& value) const
{
    if (!m_p) return false;
    return SUCCEEDED(m_p->AddAttribute(CTempBstr(name), CTempBstr(value)));
}

void AddStringAttribute(const CXmlBuilderPtr& builder, const std::string& name, const std::string& value)
{
    std::ostringstream s;
    s << value;
    builder.AddAttribute(name, s.str());
}

void AddIntAttribute(const CXmlBuilderPtr& builder, const std::string& name, int value)
{
    std::ostringstream s;
    s << value;
    builder.AddAttribute(name, s.str());
}

CXmlNodePtr QueryXmlNode(IUnknown* object) { return CInterfacePtr<IXmlNode>::Query(object); }

CXmlNodePtr FindChildByAttribute(const CXmlNodePtr& node, const std::string& tag, const std::string& attribute,
                                 const std::string& value)
{
    if (!node) return CXmlNodePtr();
    // tag "item", attribute "id" and value "7" give the path item[@id=7].
    return node.GetNode(tag + "[@" + attribute + "=" + value + "]");
}

bool ReadAttributeMap(const CXmlNodePtr& node, const std::string& tag, const std::string& keyAttribute,
                      const std::string& valueAttribute, std::map<std::string, std::string>& map)
{
    if (node) {
        for (CXmlChildIterator it = node.begin(); it != node.end(); ++it) {
            // Held in a variable because each *it makes another GetChild call.
            CXmlNodePtr child = *it;
            if (!child || child.GetName() != tag) continue;
            std::string key, value;
            if (child.GetAttribute(keyAttribute, key) && child.GetAttribute(valueAttribute, value))
                map[key] = value;
        }
    }
    // The map is not cleared first, so entries from earlier calls stay and also make the result
    // true, even for a null node.
    return !map.empty();
}

}  // namespace pm
