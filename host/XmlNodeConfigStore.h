#pragma once
// The configuration store over the XML views: each value is an "item" element
// with "name" and "value". A reading store is built over an IXmlNode (it keeps
// its own reference); a writing store over a builder that the caller keeps alive.
#include <pmutils/Config.h>
#include "XmlPtr.h"

class KXmlNodeConfigStore : public IConfigStore {
public:
    explicit KXmlNodeConfigStore(IXmlNode* node);
    explicit KXmlNodeConfigStore(const pm::CXmlBuilderPtr& builder);
    // The writing store only refers to the builder: a temporary one (or a raw
    // pointer wrapped on the fly) would be gone before the first write.
    explicit KXmlNodeConfigStore(pm::CXmlBuilderPtr&&) = delete;
    explicit KXmlNodeConfigStore(IXmlBuilder*) = delete;
    ~KXmlNodeConfigStore() override;
    KXmlNodeConfigStore(const KXmlNodeConfigStore&) = delete;
    KXmlNodeConfigStore& operator=(const KXmlNodeConfigStore&) = delete;

    bool ReadInt(const std::string& key, int& value) override;
    bool ReadString(const std::string& key, std::string& value) override;
    void WriteInt(const std::string& key, int value) override;
    void WriteString(const std::string& key, const std::string& value) override;

private:
    pm::CXmlNodePtr Find(const std::string& key) const;
    pm::CXmlNodePtr m_node;
    const pm::CXmlBuilderPtr* m_builder;
};
