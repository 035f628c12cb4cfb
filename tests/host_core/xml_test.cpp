// The XML objects: node paths, failing children and attributes, file-backed
// nodes whose document is dropped, and builders written to files.
#include <gtest/gtest.h>
#include <map>
#include <pmutils/XML.h>
#include "XmlNode.h"
#include "XmlPtr.h"
#include "pmtest.h"

using pm::CXmlBuilderPtr;
using pm::CXmlNodePtr;

namespace {

// Checks the XML node and builder objects from both sides. The node tests load fixture documents,
// mostly through Open, and compare names, attributes, counts and error codes with what those
// documents hold, so editing a fixture can break expectations here. The builder tests create an
// element tree in memory, save it to a scratch folder and read it back through OpenXmlNode, so
// writer and reader are checked together. Raw interface pointers returned by calls carry a
// reference, which is either handed to a smart pointer with Adopt or released by hand.
std::string FixturePath(const char* name) { return pmtest::Fixture(std::string("host_core\\") + name); }

// A failed load is recorded with its error text but does not end the test, so callers assert on a
// node before relying on it.
CXmlNodePtr Open(const char* name)
{
    IXmlNode* node = nullptr;
    std::string error;
    EXPECT_TRUE(OpenXmlNode(&node, FixturePath(name), error)) << error;
    return CXmlNodePtr::Adopt(node);
}

// All six methods of a node, each checked for E_FAIL.
void ExpectAllFail(IXmlNode* node, const char* what)
{
    BSTR s = nullptr;
    IXmlNode* n = nullptr;
    // No real count is negative, so finding -7 at the end shows that GetChildCount wrote nothing,
    // not even 0.
    int count = -7;
    BSTR name = SysAllocString(L"version");
    BSTR path = SysAllocString(L"settings/");
    EXPECT_EQ(node->GetName(&s), E_FAIL) << what;
    EXPECT_EQ(node->GetBody(&s), E_FAIL) << what;
    EXPECT_EQ(node->GetAttribute(name, &s), E_FAIL) << what;
    EXPECT_EQ(node->GetNode(path, &n), E_FAIL) << what;
    EXPECT_EQ(node->GetChildCount(&count), E_FAIL) << what;
    EXPECT_EQ(node->GetChild(0, &n), E_FAIL) << what;
    // The outputs are shared by several calls and checked once afterwards: a failing call must
    // leave them as they were, and nothing here would free a string or release a node it returned.
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(n, nullptr);
    EXPECT_EQ(count, -7);
    SysFreeString(name);
    SysFreeString(path);
}

}  // namespace

TEST(XmlNode, PathsTheSystemBuilds)
{
    CXmlNodePtr root = Open("document.xml");
    ASSERT_TRUE(root);
    EXPECT_EQ(root.GetName(), "config");

    CXmlNodePtr settings = root.GetNode("settings/");
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings.GetName(), "settings");

    // One lookup: path is resolved starting at from, then attribute of the node found is compared
    // with value. Rows without an attribute expect an empty result and leave value unused.
    struct Case {
        CXmlNodePtr from;
        const char* path;
        const char* attribute;  // null: no match expected
        const char* value;
    } cases[] = {
        {settings, "item[@name=lang]", "value", "english"},
        {settings, "item[@name=skin]", "value", "blue"},
        {settings, "item[@name=a/b]c]", "value", "odd"},  // taken literally up to the closing "]"
        {settings, "item[@name=Lang]", nullptr, nullptr},  // values compare exactly
        {settings, "item[@name=]", nullptr, nullptr},
        {root, "skins/icons/", "size", "16"},
        {root, "defaults/panel[@name=weather]", "caption", "Weather"},
        {root, "defaults/panel[@name=clock]", "caption", "Clock"},
        {root, "defaults/panel[@name=radio]", nullptr, nullptr},
        {root, "nothing/", nullptr, nullptr},
        {root, "settings/item[@name=lang]", "value", "english"},
    };
    // For example, "settings/item[@name=lang]" from the root steps into settings, picks the item
    // whose name is lang and reads "english"; the first row reaches the same value starting from
    // settings.
    for (const Case& c : cases) {
        CXmlNodePtr n = c.from.GetNode(c.path);
        if (!c.attribute) {
            EXPECT_FALSE(n) << c.path;
            continue;
        }
        ASSERT_TRUE(n) << c.path;
        EXPECT_EQ(n.GetAttributeDef(c.attribute, "<none>"), c.value) << c.path;
    }

    // A null path counts as an empty one: the node itself.
    IXmlNode* self = nullptr;
    // Called on the interface itself because the null must reach GetNode unchanged. The node
    // returned is a new reference, so it is adopted on the next line.
    ASSERT_EQ(root->GetNode(nullptr, &self), S_OK);
    EXPECT_EQ(CXmlNodePtr::Adopt(self).GetName(), "config");

    EXPECT_EQ(root.GetNode("skins/icons/").GetBody(), "icon text");
    EXPECT_TRUE(pm::FindChildByAttribute(settings, "item", "name", "skin"));
}

TEST(XmlNode, FailingChildrenAndAttributesLeaveOutputsUntouched)
{
    // The root is a temporary that is gone after this statement, so settings must keep its part of
    // the document alive by itself.
    CXmlNodePtr settings = Open("document.xml").GetNode("settings/");
    ASSERT_TRUE(settings);
    int count = 0;
    ASSERT_EQ(settings->GetChildCount(&count), S_OK);
    EXPECT_EQ(count, 4);

    // A non-null marker that is never dereferenced. Starting from null would not reveal a GetChild
    // that clears its output on failure.
    IXmlNode* sentinel = reinterpret_cast<IXmlNode*>(0x1234);
    // With four children the valid indexes are 0 to 3, so -1 and 4 test both edges, and the last
    // value is the smallest int.
    for (int index : {-1, count, 1000, int(0x80000000)}) {
        IXmlNode* n = sentinel;
        EXPECT_EQ(settings->GetChild(index, &n), E_FAIL) << index;
        EXPECT_EQ(n, sentinel) << index;
    }
    IXmlNode* last = nullptr;
    ASSERT_EQ(settings->GetChild(count - 1, &last), S_OK);
    CXmlNodePtr lastNode = CXmlNodePtr::Adopt(last);
    EXPECT_EQ(lastNode.GetAttributeDef("name", ""), "novalue");

    BSTR value = SysAllocString(L"kept");
    // Pointers are compared, not text: the string must be neither freed nor replaced by the
    // failing call, since the test still owns it and frees it below.
    BSTR before = value;
    BSTR name = SysAllocString(L"value");
    EXPECT_EQ(lastNode->GetAttribute(name, &value), E_FAIL);
    EXPECT_EQ(value, before);
    SysFreeString(value);

    // Null out-parameters are refused.
    EXPECT_EQ(lastNode->GetName(nullptr), E_POINTER);
    // This node has no "value" attribute, so getting E_POINTER instead of E_FAIL also shows that
    // the null check comes before the lookup.
    EXPECT_EQ(lastNode->GetAttribute(name, nullptr), E_POINTER);
    EXPECT_EQ(settings->GetChild(0, nullptr), E_POINTER);
    EXPECT_EQ(settings->GetChildCount(nullptr), E_POINTER);
    SysFreeString(name);
}

// Takes one file object through its states in order: empty, failed load, loaded, dropped. The
// successful load reuses the object whose earlier load failed, so a failure must not spoil it for
// later.
TEST(XmlNode, DroppedFileAnswersFailButEarlierChildrenStillAnswer)
{
    CXmlNodeFile* file = nullptr;
    ASSERT_EQ(CreateXmlNodeFile(&file), S_OK);
    pm::CInterfacePtr<CXmlNodeFile> owner = pm::CInterfacePtr<CXmlNodeFile>::Adopt(file);
    ExpectAllFail(file, "before any load");

    int status = 0;
    std::string error;
    EXPECT_FALSE(file->Load(FixturePath("broken.xml"), status, error));
    EXPECT_NE(status, 0);
    EXPECT_FALSE(error.empty());
    ExpectAllFail(file, "after a failed load");

    ASSERT_TRUE(file->Load(FixturePath("document.xml"), status, error)) << error;
    // Constructed rather than adopted, because owner already holds the reference from creation;
    // adopting it twice would release it twice.
    CXmlNodePtr asNode(static_cast<IXmlNode*>(file));
    EXPECT_EQ(asNode.GetName(), "config");
    EXPECT_EQ(asNode.GetAttributeDef("version", ""), "3");
    CXmlNodePtr settings = asNode.GetNode("settings/");
    CXmlNodePtr defaults = asNode.GetChild(2);
    ASSERT_TRUE(settings && defaults);

    file->DropFile();
    ExpectAllFail(file, "after the drop");

    // Nodes taken before the drop own their part of the document.
    EXPECT_EQ(settings.GetNode("item[@name=lang]").GetAttributeDef("value", ""), "english");
    EXPECT_EQ(defaults.GetName(), "defaults");
    EXPECT_EQ(defaults.GetChildCount(), 2);
    std::map<std::string, std::string> captions;
    EXPECT_TRUE(pm::ReadAttributeMap(defaults, "panel", "name", "caption", captions));
    EXPECT_EQ(captions["weather"], "Weather");
}

TEST(XmlNode, OpeningFilesThatDoNotLoad)
{
    for (const char* name : {"broken.xml", "missing.xml"}) {
        IXmlNode* node = reinterpret_cast<IXmlNode*>(0x1);
        std::string error;
        EXPECT_FALSE(OpenXmlNode(&node, FixturePath(name), error)) << name;
        EXPECT_FALSE(error.empty()) << name;
        // The first call's output is not examined after its failure. It is reset here because the
        // checked variant is expected to leave null.
        node = nullptr;
        error.clear();
        EXPECT_FALSE(OpenXmlNodeChecked(&node, FixturePath(name), error)) << name;
        EXPECT_EQ(node, nullptr);
        EXPECT_FALSE(error.empty()) << name;
    }
    IXmlNode* node = nullptr;
    std::string error;
    ASSERT_TRUE(OpenXmlNodeChecked(&node, FixturePath("document.xml"), error)) << error;
    node->Release();
}

TEST(XmlNode, ReadAttributeMapSkipsIncompleteChildrenAndKeepsTheLaterValue)
{
    CXmlNodePtr map = Open("document.xml").GetNode("map/");
    ASSERT_TRUE(map);
    std::map<std::string, std::string> m;
    EXPECT_TRUE(pm::ReadAttributeMap(map, "entry", "key", "value", m));
    // Comparing the whole map catches both an earlier value kept for "one" and an extra entry made
    // from an incomplete child.
    EXPECT_EQ(m, (std::map<std::string, std::string>{{"one", "first again"}}));

    std::map<std::string, std::string> prefilled = {{"kept", "x"}};
    // No child is called "none", so nothing is added. The result tells whether the map holds
    // anything afterwards, not whether this call added to it: true for the prefilled map, false
    // for the empty one.
    EXPECT_TRUE(pm::ReadAttributeMap(map, "none", "key", "value", prefilled));
    std::map<std::string, std::string> empty;
    EXPECT_FALSE(pm::ReadAttributeMap(map, "none", "key", "value", empty));
}

TEST(XmlNode, NodeOverAnElementAndItsFailures)
{
    IXmlNode* node = reinterpret_cast<IXmlNode*>(0x1);
    EXPECT_EQ(CreateXmlNode(&node, IXmlElementPtr()), E_FAIL);
    EXPECT_EQ(CreateXmlNode(nullptr, std::make_shared<CXMLElement>(std::string("x"))), E_POINTER);

    auto e = std::make_shared<CXMLElement>(std::string("panel"));
    e->push_attr(std::string("class"), std::string("clock"));
    CXmlNodePtr n = CreateXmlNodePtr(e);
    ASSERT_TRUE(n);
    EXPECT_EQ(n.GetRequiredAttribute("class"), "clock");
    // A required attribute throws when missing, unlike GetAttributeDef, which falls back to its
    // default.
    EXPECT_THROW(n.GetRequiredAttribute("caption"), std::runtime_error);
    // The element stays alive with the node.
    e.reset();
    EXPECT_EQ(n.GetName(), "panel");
}

TEST(XmlBuilder, AttributesAddedAfterAddChildAreSaved)
{
    auto root = std::make_shared<CXMLElement>(std::string("config"));
    CXmlBuilderPtr builder = CreateXmlBuilderPtr(root);
    ASSERT_TRUE(builder);
    CXmlBuilderPtr settings = builder.AddChild("settings");
    CXmlBuilderPtr item = settings.AddChild("item");
    CXmlBuilderPtr second = settings.AddChild("item");
    ASSERT_TRUE(settings && item && second);
    // Filled only after both children exist.
    pm::AddStringAttribute(item, "name", "skin");
    // The ampersand and angle brackets need escaping in the file and \xe9 is a non-ASCII byte, so
    // equality after loading covers both escaping and character conversion.
    pm::AddStringAttribute(item, "value", "caf\xe9 & <b>");
    pm::AddIntAttribute(second, "name", 7);
    pm::AddIntAttribute(second, "value", -42);
    pm::AddIntAttribute(builder, "version", 3);
    builder.reset();

    const std::string path = pmtest::ScratchDir("builder") + "\\saved.xml";
    ASSERT_TRUE(root->Save(path));
    root.reset();

    CXmlNodePtr saved;
    std::string error;
    IXmlNode* n = nullptr;
    ASSERT_TRUE(OpenXmlNode(&n, path, error)) << error;
    saved = CXmlNodePtr::Adopt(n);
    EXPECT_EQ(saved.GetAttributeDef("version", ""), "3");
    EXPECT_EQ(saved.GetNode("settings/item[@name=skin]").GetAttributeDef("value", ""), "caf\xe9 & <b>");
    // The integers were stored as text: 7 is matched by the path as "7", and -42 comes back as
    // "-42".
    EXPECT_EQ(saved.GetNode("settings/item[@name=7]").GetAttributeDef("value", ""), "-42");
    EXPECT_EQ(saved.GetNode("settings/").GetChildCount(), 2);
}

TEST(XmlBuilder, NamesThatWouldBreakTheDocumentAreRefused)
{
    auto root = std::make_shared<CXMLElement>(std::string("config"));
    CXmlBuilderPtr builder = CreateXmlBuilderPtr(root);
    ASSERT_TRUE(builder);
    const wchar_t* bad[] = {L"", L"a b", L"<x", L"1st", L"-a", L"a\"b", L"a=b", L"a/>", L"\x0001", L"ns:tag", L":x"};
    for (const wchar_t* name : bad) {
        BSTR n = SysAllocString(name);
        BSTR v = SysAllocString(L"v");
        // The marker shows that AddChild sets its output to null when it refuses a name, whereas
        // the failing node methods above leave theirs untouched.
        IXmlBuilder* child = reinterpret_cast<IXmlBuilder*>(0x1);
        EXPECT_EQ(builder->AddChild(n, &child), E_INVALIDARG);
        EXPECT_EQ(child, nullptr);
        EXPECT_EQ(builder->AddAttribute(n, v), E_INVALIDARG);
        SysFreeString(n);
        SysFreeString(v);
    }
    IXmlBuilder* child = nullptr;
    EXPECT_EQ(builder->AddChild(nullptr, &child), E_INVALIDARG);
    EXPECT_EQ(builder->AddAttribute(nullptr, nullptr), E_INVALIDARG);
    // Both arguments are wrong here, and E_POINTER shows that the missing output is reported ahead
    // of the bad name.
    EXPECT_EQ(builder->AddChild(nullptr, nullptr), E_POINTER);

    // Digits, hyphens and dots are accepted after the first character, though "1st" and "-a" were
    // refused above; an underscore may also come first.
    for (const wchar_t* good : {L"item", L"_x", L"Tag2", L"a-b.c_1", L"caf\x00e9"}) {
        EXPECT_TRUE(IsXmlName(good));
        BSTR n = SysAllocString(good);
        IXmlBuilder* c = nullptr;
        EXPECT_EQ(builder->AddChild(n, &c), S_OK);
        // Each name doubles as its own value, so the check after loading needs no separate table.
        // The attributes all go on the root element, beside the new children.
        EXPECT_EQ(builder->AddAttribute(n, n), S_OK);
        if (c) c->Release();
        SysFreeString(n);
    }
    builder.reset();

    // The document with what was accepted still loads.
    const std::string path = pmtest::ScratchDir("names") + "\\saved.xml";
    ASSERT_TRUE(root->Save(path));
    IXmlNode* n = nullptr;
    std::string error;
    ASSERT_TRUE(OpenXmlNode(&n, path, error)) << error;
    CXmlNodePtr saved = CXmlNodePtr::Adopt(n);
    // Five accepted names give exactly five children, so the refused ones left nothing behind in
    // the tree.
    EXPECT_EQ(saved.GetChildCount(), 5);
    EXPECT_EQ(saved.GetAttributeDef("a-b.c_1", ""), "a-b.c_1");
    EXPECT_EQ(saved.GetAttributeDef("caf\xe9", ""), "caf\xe9");
}
