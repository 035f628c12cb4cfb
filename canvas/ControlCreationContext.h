#pragma once
// Reading a control description: the settings of the control (attributes and
// "attrib" children, "$" values translated) applied through setters that fire
// only for values other than their defaults, and the skin attributes (on the
// element, on a "skin" child and on "style" children per state) turned into a
// new skin item of the skin manager.
#include <windows.h>
#include <comkit/comkit.h>
#include <pelmora.h>
#include <pmutils/Texts.h>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>
#include "XmlPtr.h"

namespace qv {

typedef std::map<std::string, std::string> AttribMap;

class attrib_setter_base {
public:
    virtual ~attrib_setter_base() {}
    virtual void Apply() = 0;
};

// One attribute: V is INT (integer), VARIANT_BOOL (boolean) or BSTR (text).
template <class T, class V>
class attrib_setter : public attrib_setter_base {
public:
    typedef HRESULT (STDMETHODCALLTYPE T::*Method)(V);
    attrib_setter(T* control, const std::string& name, const std::string& def, Method method, const AttribMap& map)
        : m_control(control), m_name(name), m_default(def), m_method(method), m_map(map)
    {
    }
    void Apply() override
    {
        auto it = m_map.find(m_name);
        const std::string value = it == m_map.end() ? m_default : it->second;
        if (value == m_default || !m_control) return;
        if constexpr (std::is_same<V, BSTR>::value) {
            comkit::Bstr text(value);
            (m_control.Get()->*m_method)(text.Get());
        } else if constexpr (std::is_same<V, VARIANT_BOOL>::value) {
            (m_control.Get()->*m_method)(cpp::str2bool(value) ? VARIANT_TRUE : VARIANT_FALSE);
        } else {
            (m_control.Get()->*m_method)(cpp::atoi(value));
        }
    }

private:
    comkit::ComPtr<T> m_control;
    std::string m_name, m_default;
    Method m_method;
    const AttribMap& m_map;
};

// A pair of integer attributes for one method of two integers.
template <class T, class V1 = INT, class V2 = INT>
class attrib_setter2 : public attrib_setter_base {
public:
    typedef HRESULT (STDMETHODCALLTYPE T::*Method)(V1, V2);
    attrib_setter2(T* control, const std::string& name1, const std::string& def1, const std::string& name2,
                   const std::string& def2, Method method, const AttribMap& map)
        : m_control(control), m_name1(name1), m_name2(name2), m_def1(def1), m_def2(def2), m_method(method), m_map(map)
    {
    }
    void Apply() override
    {
        const std::string v1 = Value(m_name1, m_def1), v2 = Value(m_name2, m_def2);
        if ((v1 == m_def1 && v2 == m_def2) || !m_control) return;
        (m_control.Get()->*m_method)(cpp::atoi(v1), cpp::atoi(v2));
    }

private:
    std::string Value(const std::string& name, const std::string& def) const
    {
        auto it = m_map.find(name);
        return it == m_map.end() ? def : it->second;
    }
    comkit::ComPtr<T> m_control;
    std::string m_name1, m_name2, m_def1, m_def2;
    Method m_method;
    const AttribMap& m_map;
};

class ControlCreationContext {
public:
    explicit ControlCreationContext(ITranslator* translator) : m_translator(translator) {}

    template <class T, class V>
    void Add(T* control, const std::string& name, const std::string& def, HRESULT (STDMETHODCALLTYPE T::*method)(V))
    {
        m_names.push_back(name);
        m_setters.push_back(std::make_shared<attrib_setter<T, V>>(control, name, def, method, m_map));
    }
    template <class T>
    void Add(T* control, const std::string& name1, const std::string& def1, const std::string& name2,
             const std::string& def2, HRESULT (STDMETHODCALLTYPE T::*method)(INT, INT))
    {
        m_names.push_back(name1);
        m_names.push_back(name2);
        m_setters.push_back(std::make_shared<attrib_setter2<T>>(control, name1, def1, name2, def2, method, m_map));
    }
    // Stored only when not empty; an attribute of the same name replaces it.
    void Prefill(const std::string& name, const std::string& value);
    // Reads the map from the description and applies every setter in the
    // order they were added. True when the map is not empty.
    bool ReadAndApply(const pm::CXmlNodePtr& description);
    const AttribMap& Values() const { return m_map; }

private:
    comkit::ComPtr<ITranslator> m_translator;
    std::vector<std::string> m_names;
    std::vector<std::shared_ptr<attrib_setter_base>> m_setters;
    AttribMap m_map;
};

// The skin attributes of one description: a base map and one map per state.
class SkinStateMap {
public:
    explicit SkinStateMap(ISkinManager* skins) : m_skins(skins) {}

    // The item to give the control: the default when the description has no
    // skin attributes, else a new item registered with the skin manager.
    int Build(const pm::CXmlNodePtr& description, const std::string& key, int defaultItem, bool ownStyles);

    // The states in the order of their maps: normal, hover, pressed, undocked.
    static const ESkinState kStates[4];

private:
    void Read(const pm::CXmlNodePtr& element, bool styles);
    static void ReadInto(const pm::CXmlNodePtr& element, AttribMap& map);
    comkit::ComPtr<ISkinElementCreate> BuildElement(const AttribMap& map, ESkinState state, int defaultItem);

    comkit::ComPtr<ISkinManager> m_skins;
    AttribMap m_base;
    AttribMap m_states[4];
};

// The skin item a control description asks for (see SkinStateMap::Build).
int BuildControlSkin(ISkinManager* skins, const pm::CXmlNodePtr& description, const std::string& key,
                     int defaultItem, bool ownStyles);

}  // namespace qv
