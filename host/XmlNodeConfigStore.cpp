/*
 * Keeps named values as "item" elements, with integers passing through their decimal text. Each
 * store works in one direction: a reader has no builder, so its writes do nothing, and a writer
 * has no node, so its reads return false and leave the value alone.
 */
#include "XmlNodeConfigStore.h"
#include <pmutils/Texts.h>
#include <sstream>

KXmlNodeConfigStore::KXmlNodeConfigStore(IXmlNode* node) : m_node(node), m_builder(nullptr) {}

KXmlNodeConfigStore::KXmlNodeConfigStore(const pm::CXmlBuilderPtr& builder) : m_builder(&builder) {}

KXmlNodeConfigStore::~KXmlNodeConfigStore() {}

pm::CXmlNodePtr KXmlNodeConfigStore::Find(const std::string& key) const
{
    if (!m_node) return pm::CXmlNodePtr();
    return m_node.GetNode("item[@name=" + key + "]");
}

bool KXmlNodeConfigStore::ReadInt(const std::string& key, int& value)
{
    pm::CXmlNodePtr item = Find(key);
    if (!item) return false;
    // An item without "value" leaves the integer as it was.
    std::string text = cpp::itoa(value);
    bool found = item.GetAttribute("value", text);
    // Text still holds the old number when the attribute is absent: a value of 5 goes in as "5"
    // and comes back as 5, with false as the result.
    value = cpp::atoi(text);
    return found;
}

bool KXmlNodeConfigStore::ReadString(const std::string& key, std::string& value)
{
    pm::CXmlNodePtr item = Find(key);
    if (!item) return false;
    return item.GetAttribute("value", value);
}

void KXmlNodeConfigStore::WriteInt(const std::string& key, int value)
{
    std::ostringstream s;
    s << value;
    WriteString(key, s.str());
}

void KXmlNodeConfigStore::WriteString(const std::string& key, const std::string& value)
{
    if (!m_builder || !*m_builder) return;
    pm::CXmlBuilderPtr item = m_builder->AddChild("item");
    if (!item) return;
    item.AddAttribute("name", key);
    item.AddAttribute("value", value);
}
