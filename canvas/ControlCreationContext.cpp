/*
 * Reads a control description for two separate purposes. For settings, ReadAndApply fills one map
 * of names and values and then runs the queued setters, which look their values up in that same
 * map. For skins, BuildControlSkin gathers attributes into a base map and one map per state,
 * builds skin elements from them and inserts these into the skin manager as one item. The property
 * tables in between drive both plain values and references to standard skins. When a skin item
 * cannot be made, the caller gets its default item back.
 */
#include "ControlCreationContext.h"
#include "ControlDescriptionKeywords.h"
#include "SkinTables.h"

namespace qv {

namespace K = ControlDescriptionKeywords;

void ControlCreationContext::Prefill(const std::string& name, const std::string& value)
{
    // An empty value would make the map non-empty, which ReadAndApply reports as true, and could
    // differ from a setter's default. Call this before ReadAndApply, or the setters miss the
    // value.
    if (!value.empty()) m_map[name] = value;
}

bool ControlCreationContext::ReadAndApply(const pm::CXmlNodePtr& description)
{
    if (description) {
        // Only names queued with Add are read. An empty attribute counts as absent, so a prefilled
        // value survives it.
        for (const std::string& name : m_names) {
            std::string value;
            if (description.GetAttribute(name, value) && !value.empty()) m_map[name] = value;
        }
    }
    // Translated references come from attributes only; "attrib" values stay as written.
    for (auto& entry : m_map) {
        // The text after the "$" is the message id: "$ok" asks the translator for "ok". Prefilled
        // values pass through here as well. If the lookup fails, the value stays as "$ok".
        if (entry.second.empty() || entry.second[0] != '$' || !m_translator) continue;
        comkit::Bstr id(entry.second.substr(1));
        BSTR text = nullptr;
        if (SUCCEEDED(m_translator->Msg(id.Get(), &text))) entry.second = comkit::ToAnsi(text);
        // SysFreeString accepts null, so this also holds when no text came back.
        SysFreeString(text);
    }
    auto readAttribs = [this](const pm::CXmlNodePtr& parent) {
        if (!parent) return;
        for (pm::CXmlChildIterator it = parent.begin(); it != parent.end(); ++it) {
            pm::CXmlNodePtr child = *it;
            // Unlike attributes, these are stored even when the value is empty, so an "attrib" can
            // blank out an attribute of the same name. Names without a setter are stored too and
            // show up in Values().
            if (child && child.GetName() == "attrib")
                m_map[child.GetAttributeDef("name", "")] = child.GetAttributeDef("value", "");
        }
    };
    if (description) {
        readAttribs(description);
        // Only the first "attribs" child is read. It comes after the direct "attrib" children, so
        // its values win over theirs.
        for (pm::CXmlChildIterator it = description.begin(); it != description.end(); ++it) {
            pm::CXmlNodePtr child = *it;
            if (child && child.GetName() == "attribs") {
                readAttribs(child);
                break;
            }
        }
    }
    // The setters run even without a description, so prefilled values still reach the control.
    for (const auto& setter : m_setters) setter->Apply();
    return !m_map.empty();
}

const ESkinState SkinStateMap::kStates[4] = {Normal, Hover, Pressed, Undocked};

namespace {

// Index i stands for the same state here, in kStates and in m_states; the orders must stay in
// step.
const char* const kStateNames[4] = {"normal", "hover", "pressed", "undocked"};

pm::CXmlNodePtr FirstChild(const pm::CXmlNodePtr& node, const std::string& tag, const std::string& attribute,
                           const std::string& value)
{
    // A null node gives a null result, so callers can pass the outcome straight on to Read.
    if (!node) return pm::CXmlNodePtr();
    for (pm::CXmlChildIterator it = node.begin(); it != node.end(); ++it) {
        pm::CXmlNodePtr child = *it;
        std::string v;
        if (child && child.GetName() == tag && child.GetAttribute(attribute, v) && v == value) return child;
    }
    return pm::CXmlNodePtr();
}

const std::string* Find(const AttribMap& map, const std::string& key)
{
    auto it = map.find(key);
    // Null means the key is absent, as opposed to present with empty text. The pointer refers into
    // the map and lasts as long as that entry.
    return it == map.end() ? nullptr : &it->second;
}

bool ReadInt(const std::string& text, int& value)
{
    bool ok = false;
    value = cpp::atoi(text, ok);
    return ok;
}

bool ReadColor(const std::string& text, int& value)
{
    DWORD argb = 0;
    if (!skin::ReadColorValue(text, argb)) return false;
    // The colour travels as an int to fit the shared table signature, and the setter casts it back
    // to ULONG. The bits survive: 0xFF000000 passes through as -16777216.
    value = int(argb);
    return true;
}

// One integer-valued property: its attribute, how it parses, how it is set
// and how it is read from a standard skin element.
struct IntProperty {
    // Both keywords are held by address, so the table can be set up before the strings are
    // constructed; they are read when a skin is built.
    const std::string* plain;
    const std::string* standard;
    bool (*parse)(const std::string&, int&);
    void (*set)(ISkinElementCreate*, int);
    bool (*get)(ISkinElement*, int&);
};

// E is deduced from the getter, so enum, colour and plain integer getters share this one wrapper.
// On failure v is left alone and the caller skips the property.
template <class E>
bool GetEnum(ISkinElement* e, HRESULT (STDMETHODCALLTYPE ISkinElement::*m)(E*), int& v)
{
    E value = E(0);
    if (FAILED((e->*m)(&value))) return false;
    v = int(value);
    return true;
}

const IntProperty kIntProperties[] = {
    {&K::OutlineStyle, &K::StdOutlineStyle, &ParseOutlineStyle,
     [](ISkinElementCreate* c, int v) { c->SetOutlineStyle(EOutlineStyle(v)); },
     [](ISkinElement* e, int& v) { return GetEnum(e, &ISkinElement::GetOutlineStyle, v); }},
    {&K::OutlineColor, &K::StdOutlineColor, &ReadColor,
     [](ISkinElementCreate* c, int v) { c->SetOutlineColor(ULONG(v)); },
     [](ISkinElement* e, int& v) { return GetEnum(e, &ISkinElement::GetOutlineColor, v); }},
    {&K::OutlineWidth, &K::StdOutlineWidth, &ReadInt, [](ISkinElementCreate* c, int v) { c->SetOutlineWidth(v); },
     [](ISkinElement* e, int& v) { return GetEnum(e, &ISkinElement::GetOutlineWidth, v); }},
    {&K::FillStyle, &K::StdFillStyle, &ParseFillStyle,
     [](ISkinElementCreate* c, int v) { c->SetFillStyle(EFillStyle(v)); },
     [](ISkinElement* e, int& v) { return GetEnum(e, &ISkinElement::GetFillStyle, v); }},
    {&K::FillColor, &K::StdFillColor, &ReadColor, [](ISkinElementCreate* c, int v) { c->SetFillColor(ULONG(v)); },
     [](ISkinElement* e, int& v) { return GetEnum(e, &ISkinElement::GetFillColor, v); }},
    {&K::FillColor2, &K::StdFillColor2, &ReadColor, [](ISkinElementCreate* c, int v) { c->SetFillColor2(ULONG(v)); },
     [](ISkinElement* e, int& v) { return GetEnum(e, &ISkinElement::GetFillColor2, v); }},
};

// BuildElement applies this group after the image settings and the font family. A row added here
// takes part in both the plain and the standard pass.
const IntProperty kFontProperties[] = {
    {&K::FontSize, &K::StdFontSize, &ReadInt, [](ISkinElementCreate* c, int v) { c->SetFontSize(v); },
     [](ISkinElement* e, int& v) { return GetEnum(e, &ISkinElement::GetFontSize, v); }},
    {&K::FontStyle, &K::StdFontStyle, &ParseFontStyle,
     [](ISkinElementCreate* c, int v) { c->SetFontStyle(EFontStyle(v)); },
     [](ISkinElement* e, int& v) { return GetEnum(e, &ISkinElement::GetFontStyle, v); }},
    {&K::TextColor, &K::StdTextColor, &ReadColor, [](ISkinElementCreate* c, int v) { c->SetTextColor(ULONG(v)); },
     [](ISkinElement* e, int& v) { return GetEnum(e, &ISkinElement::GetTextColor, v); }},
    {&K::Align, &K::StdAlign, &ParseAlign, [](ISkinElementCreate* c, int v) { c->SetAlign(ETextAlign(v)); },
     [](ISkinElement* e, int& v) { return GetEnum(e, &ISkinElement::GetAlign, v); }},
    {&K::VAlign, &K::StdVAlign, &ParseVAlign, [](ISkinElementCreate* c, int v) { c->SetVAlign(ETextVAlign(v)); },
     [](ISkinElement* e, int& v) { return GetEnum(e, &ISkinElement::GetVAlign, v); }},
};

}  // namespace

void SkinStateMap::ReadInto(const pm::CXmlNodePtr& element, AttribMap& map)
{
    for (const std::string& keyword : SkinStyleKeywords()) {
        std::string value;
        // Empty values are kept here, unlike in the settings map.
        if (element.GetAttribute(keyword, value)) map[keyword] = value;
    }
    for (pm::CXmlChildIterator it = element.begin(); it != element.end(); ++it) {
        pm::CXmlNodePtr child = *it;
        // Read after the attributes, so a "skinelem" child wins over an attribute of the same
        // name. Its id is not checked against the keywords; an unknown one still makes the map
        // non-empty, and Build then makes a new item.
        if (child && child.GetName() == "skinelem") map[child.GetAttributeDef("id", "")] = child.GetAttributeDef("value", "");
    }
}

void SkinStateMap::Read(const pm::CXmlNodePtr& element, bool styles)
{
    if (!element) return;
    // Values are added over what an earlier Read left, so the later element wins.
    ReadInto(element, m_base);
    if (!styles) return;
    for (int i = 0; i < 4; ++i) {
        // Only the first "style" child for a state counts.
        pm::CXmlNodePtr style = FirstChild(element, "style", "state", kStateNames[i]);
        if (style) ReadInto(style, m_states[i]);
    }
}

comkit::ComPtr<ISkinElementCreate> SkinStateMap::BuildElement(const AttribMap& map, ESkinState state, int defaultItem)
{
    // The base skin may be named in the description; a name that cannot be resolved leaves the
    // default item as the base.
    int base = defaultItem;
    if (const std::string* name = Find(map, K::BaseSkin)) {
        INT id = 0;
        if (SUCCEEDED(m_skins->Name2Id(comkit::Bstr(*name).Get(), &id))) base = id;
    }
    comkit::ComPtr<ISkinElementCreate> made;
    if (FAILED(m_skins->Create(base, state, made.ReleaseAndGetAddressOf())) || !made) return nullptr;
    ISkinElementCreate* c = made.Get();

    auto applyInts = [&](const IntProperty* begin, const IntProperty* end) {
        for (const IntProperty* p = begin; p != end; ++p) {
            int value = 0;
            const std::string* text = Find(map, *p->plain);
            // Text that does not parse is skipped, and the element keeps what Create gave it.
            if (text && p->parse(*text, value)) p->set(c, value);
        }
    };
    applyInts(std::begin(kIntProperties), std::end(kIntProperties));
    if (const std::string* path = Find(map, K::ImagePath)) c->SetImagePath(comkit::Bstr(*path).Get());
    if (const std::string* margins = Find(map, K::ImageMargins)) {
        std::vector<std::string> parts = cpp::split(*margins, ',');
        // Margins are taken only as exactly four parts: "2,2,4,4" is set, "2,2" is ignored.
        if (parts.size() == 4)
            c->SetImageMargins(cpp::atoi(parts[0]), cpp::atoi(parts[1]), cpp::atoi(parts[2]), cpp::atoi(parts[3]));
    }
    if (const std::string* family = Find(map, K::FontFamily)) c->SetFontFamily(comkit::Bstr(*family).Get());
    applyInts(std::begin(kFontProperties), std::end(kFontProperties));

    // Standard-skin references win over the plain attributes of their property.
    auto standard = [&](const std::string& keyword) {
        // The element stays null when the keyword is absent or the lookup yields nothing, and the
        // property then keeps its value so far. The lookup uses the state being built, so one
        // reference can give different values per state.
        comkit::ComPtr<ISkinElement> element;
        const std::string* name = Find(map, keyword);
        if (name) m_skins->GetCustom(comkit::Bstr(*name).Get(), state, element.ReleaseAndGetAddressOf());
        return element;
    };
    auto applyStd = [&](const IntProperty* begin, const IntProperty* end) {
        for (const IntProperty* p = begin; p != end; ++p) {
            comkit::ComPtr<ISkinElement> element = standard(*p->standard);
            int value = 0;
            if (element && p->get(element.Get(), value)) p->set(c, value);
        }
    };
    applyStd(std::begin(kIntProperties), std::end(kIntProperties));
    if (comkit::ComPtr<ISkinElement> e = standard(K::StdImagePath)) {
        BSTR path = nullptr;
        if (SUCCEEDED(e->GetImagePath(&path))) c->SetImagePath(path);
        SysFreeString(path);
    }
    if (comkit::ComPtr<ISkinElement> e = standard(K::StdImageMargins)) {
        INT l = 0, t = 0, r = 0, b = 0;
        if (SUCCEEDED(e->GetImageMargins(&l, &t, &r, &b))) c->SetImageMargins(l, t, r, b);
    }
    if (comkit::ComPtr<ISkinElement> e = standard(K::StdFontFamily)) {
        BSTR family = nullptr;
        if (SUCCEEDED(e->GetFontFamily(&family))) c->SetFontFamily(family);
        SysFreeString(family);
    }
    applyStd(std::begin(kFontProperties), std::end(kFontProperties));
    return made;
}

int SkinStateMap::Build(const pm::CXmlNodePtr& description, const std::string& key, int defaultItem, bool ownStyles)
{
    if (!m_skins || !description) return defaultItem;
    // The control's own element is read first, so the "skin" child with the matching id overrides
    // it. ownStyles decides only whether "style" children directly below the control count; those
    // below the "skin" child are read regardless.
    Read(description, ownStyles);
    Read(FirstChild(description, "skin", "id", key), true);

    bool statesEmpty = true;
    for (const AttribMap& m : m_states) statesEmpty = statesEmpty && m.empty();
    if (m_base.empty() && statesEmpty) return defaultItem;

    comkit::ComPtr<ISkinElementCreate> elements[4];
    // With base values alone, one element built for the normal state fills the four slots.
    if (statesEmpty) {
        elements[0] = BuildElement(m_base, Normal, defaultItem);
        for (int i = 1; i < 4; ++i) elements[i] = elements[0];
    } else {
        for (int i = 3; i >= 0; --i) {
            // insert does not overwrite existing keys. With a red fill in the base and a blue one
            // in the hover style, hover becomes blue and the other three states red. A state
            // without a style is still built from the base for its own state.
            AttribMap merged = m_states[i];
            merged.insert(m_base.begin(), m_base.end());  // state values stay
            elements[i] = BuildElement(merged, kStates[i], defaultItem);
        }
    }
    // One missing element gives up the whole item, before anything is inserted.
    for (const auto& e : elements)
        if (!e) return defaultItem;
    INT item = defaultItem;
    // After a failed Insert the default is returned, whatever item holds by then.
    if (FAILED(m_skins->Insert(elements[0].Get(), elements[1].Get(), elements[2].Get(), elements[3].Get(), &item)))
        return defaultItem;
    return item;
}

int BuildControlSkin(ISkinManager* skins, const pm::CXmlNodePtr& description, const std::string& key,
                     int defaultItem, bool ownStyles)
{
    // A new map for each call, because Build adds to the maps and does not clear them.
    SkinStateMap map(skins);
    return map.Build(description, key, defaultItem, ownStyles);
}

}  // namespace qv
