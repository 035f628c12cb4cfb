/*
 * Builds element trees, saves them to a file, a string or a stream, and reads them back to see
 * that nothing was lost. Other tests feed hand-written text to the loader and check its three
 * results together: the return value, the status and the error text. Loaded trees are examined by
 * path lookups and by the typed attribute readers.
 */
#include <gtest/gtest.h>
#include <pmutils/Paths.h>
#include <pmutils/Texts.h>
#include <pmutils/XML.h>
#include "pmtest.h"
#include <sstream>
#include <stdexcept>

namespace {

CXMLFile LoadOk(const std::string& text) {
    CXMLFile f;
    // Begins with a value other than XML_OK, so the check below proves that the load wrote it.
    int status = -1;
    std::string error;
    EXPECT_TRUE(f.LoadText(text, status, error)) << error;
    EXPECT_EQ(XML_OK, status);
    return f;
}

std::string Attr(const IXmlElementPtr& e, const char* name) {
    // Stays in place when the element is null or lacks the attribute, so a table can expect a
    // failed lookup like any other value.
    std::string v = "<none>";
    if (e) e->getAttrA(name, v);
    return v;
}

}  // namespace

TEST(Xml, RoundTripKeepsNonAsciiTextAndAttributeOrder) {
    // Mixes German, the euro sign and Japanese, which no single Western code page can hold, so a
    // detour through one would show.
    const std::wstring umlaut = L"Gr\u00fc\u00dfe \u20ac \u65e5\u672c";
    CXMLElementPtr root = std::make_shared<CXMLElement>("config", 1);
    root->push_attr(L"zeta", umlaut);
    // Holds characters that XML must escape; they have to come back as plain ones.
    root->push_attr("alpha", "a<b & \"c\"");
    root->push_attr("mid", 42);
    CXMLElementPtr child = root->push_elem("item");
    child->push_attr("name", "lang");
    child->setText(L"line1\nline2 \u00e9");
    root->push_elem("empty");

    // The file name is not plain ASCII either, which tests the path handling of Save and Load.
    std::string path = pmtest::ScratchDir("xmlround") + "\\r\u00e9.xml";
    ASSERT_TRUE(root->Save(path, CXMLElement::XML_SAVE_INDENT));
    std::string bytes = pmtest::ReadText(path);
    EXPECT_EQ(0u, bytes.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_NE(std::string::npos, bytes.find("\xE2\x82\xAC"));  // the euro sign as UTF-8

    CXMLFile f;
    int status = -1;
    std::string error;
    ASSERT_TRUE(f.Load(path, status, error)) << error;
    EXPECT_EQ(XML_OK, status);
    IXmlElementPtr r = f.getRoot();
    ASSERT_TRUE(r);
    EXPECT_EQ(L"config", r->getName());
    const XmlAttributes& attrs = r->getAttrs();
    ASSERT_EQ(3u, attrs.size());
    EXPECT_EQ(L"zeta", attrs[0].first);
    EXPECT_EQ(umlaut, attrs[0].second);
    EXPECT_EQ(L"alpha", attrs[1].first);
    EXPECT_EQ(L"a<b & \"c\"", attrs[1].second);
    EXPECT_EQ(L"mid", attrs[2].first);
    EXPECT_EQ(L"42", attrs[2].second);
    ASSERT_EQ(2u, r->getChildCount());
    EXPECT_EQ(L"line1\nline2 \u00e9", r->getChild(0)->getText());
    EXPECT_EQ(L"empty", r->getChild(1)->getName());
    // An index past the end gives a null pointer, not an exception.
    EXPECT_FALSE(r->getChild(2));
}

TEST(Xml, AttributeValuesWithLineBreaksAndTabsSurvive) {
    CXMLElementPtr root = std::make_shared<CXMLElement>("root");
    // An XML parser turns raw tabs and line breaks in an attribute into blanks, so they survive
    // only when written as character references.
    root->push_attr(L"v", L"a\tb\r\nc");
    CXMLFile f = LoadOk(root->SaveToString(CXMLElement::XML_SAVE_COMPACT));
    std::wstring v;
    ASSERT_TRUE(f.getRoot()->getAttr(L"v", v));
    EXPECT_EQ(L"a\tb\r\nc", v);
}

TEST(Xml, DamagedFileGivesDamagedStatusAndErrorNamingFileAndPosition) {
    std::string path = pmtest::ScratchDir("xmlbad") + "\\broken.xml";
    // Element a is not closed, so the end tag of root does not fit.
    ASSERT_TRUE(pmtest::WriteText(path, "<?xml version=\"1.0\"?>\n<root>\n  <a x=\"1\">\n</root>\n"));
    CXMLFile f;
    int status = 0;
    std::string error;
    EXPECT_FALSE(f.Load(path, status, error));
    EXPECT_EQ(XML_ERR_DAMAGED, status);
    EXPECT_NE(std::string::npos, error.find(path)) << error;
    EXPECT_NE(std::string::npos, error.find("line ")) << error;
    // A failed load leaves no partial tree behind, and lookups on the file answer with null.
    EXPECT_FALSE(f.getRoot());
    EXPECT_FALSE(f.get("a"));
}

TEST(Xml, LoadFailuresHaveDistinctStatuses) {
    struct Case {
        const char* text;
        // Malformed text counts as damaged. A document type has its own status, even where it
        // declares no entity, as in the last case.
        int status;
    } cases[] = {
        {"", XML_ERR_DAMAGED},
        {"not xml at all", XML_ERR_DAMAGED},
        {"<a><b></a>", XML_ERR_DAMAGED},
        {"<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e SYSTEM \"file:///c:/windows/win.ini\">]><r>&e;</r>", XML_ERR_DTD},
        {"<!-- c --><!DOCTYPE r><r/>", XML_ERR_DTD},
    };
    for (const Case& c : cases) {
        CXMLFile f;
        int status = 0;
        std::string error;
        EXPECT_FALSE(f.LoadText(c.text, status, error)) << c.text;
        EXPECT_EQ(c.status, status) << c.text;
        EXPECT_FALSE(error.empty());
    }
    // A document type declaration is refused in either byte order of UTF-16 too.
    const std::string doctype = "<!DOCTYPE r [<!ENTITY e SYSTEM \"file:///c:/windows/win.ini\">]><r>&e;</r>";
    for (bool bigEndian : {false, true}) {
        std::string text = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (char c : doctype) {
            // An ASCII character becomes two bytes in UTF-16, the zero byte first in big-endian
            // order and last in little-endian.
            if (bigEndian) text += '\0';
            text += c;
            if (!bigEndian) text += '\0';
        }
        CXMLFile f;
        int status = 0;
        std::string error;
        EXPECT_FALSE(f.LoadText(text, status, error)) << bigEndian;
        EXPECT_EQ(XML_ERR_DTD, status) << bigEndian << " " << error;
    }
    // A missing file fails with status 0, so that a chain of candidates goes on.
    CXMLFile f;
    int status = -1;
    std::string error;
    std::string missing = pmtest::ScratchDir("xmlmissing") + "\\none.xml";
    EXPECT_FALSE(f.Load(missing, status, error));
    EXPECT_EQ(XML_OK, status);
    EXPECT_NE(std::string::npos, error.find(missing));
}

TEST(Xml, NodeOutlivesItsDocument) {
    IXmlElementPtr item;
    {
        auto f = std::make_shared<CXMLFile>();
        int status;
        std::string error;
        ASSERT_TRUE(f->LoadText("<config><settings><item name=\"skin\" value=\"blue\"><x/></item></settings></config>",
                                status, error));
        // The path starts below the root element, so config does not appear in it.
        item = f->get("settings/item[@name=skin]");
        ASSERT_TRUE(item);
        f.reset();  // the document is dropped
    }
    EXPECT_EQ("blue", Attr(item, "value"));
    // The children and further lookups must work as well, not just the element's own attributes.
    EXPECT_EQ(1u, item->getChildCount());
    EXPECT_EQ(L"x", item->getChild(0)->getName());
    EXPECT_TRUE(item->getXPath(L"x"));
}

TEST(Xml, PathSubset) {
    CXMLFile f = LoadOk(
        "<config>"
        "<settings><item name=\"lang\" value=\"en\"/><item name=\"skin\" value=\"blue\"/></settings>"
        "<skins><icons dir=\"i\"/></skins>"
        "<defaults><panel name=\"a/b\" v=\"slash\"/><panel name=\"x]y\" v=\"bracket\"/>"
        "<panel name=\"p]/q\" v=\"both\"/><panel name=\"\" v=\"empty\"/><panel name=\"plain\" v=\"p\"><sub k=\"1\"/></panel></defaults>"
        "<canvas name=\"c1\"/><canvas name=\"c2\"/>"
        "</config>");
    // The names with "/" and "]" test where a condition ends. In "plain]/sub" the bracket closes
    // it and a new step follows, while "p]/q]" must be taken as the one name "p]/q".
    struct Case {
        const char* path;
        const char* attr;
        const char* expected;  // "<none>" when nothing matches
    } cases[] = {
        {"settings/item[@name=lang]", "value", "en"},
        {"settings/item[@name=skin]", "value", "blue"},
        {"settings/item[@name=nope]", "value", "<none>"},
        {"skins/icons/", "dir", "i"},
        {"skins/icons", "dir", "i"},
        {"defaults/panel[@name=a/b]", "v", "slash"},
        {"defaults/panel[@name=x]y]", "v", "bracket"},
        {"defaults/panel[@name=p]/q]", "v", "both"},
        {"defaults/panel[@name=]", "v", "empty"},
        {"defaults/panel[@name=plain]/sub", "k", "1"},
        {"defaults/panel[@name=plain]/sub[@k=1]", "k", "1"},
        {"defaults/panel[@name=\"plain\"]", "v", "<none>"},  // values are literal
        {"defaults/panel[@v=p]", "name", "plain"},
        {"canvas[@name=c2]", "name", "c2"},
        {"canvas", "name", "c1"},  // the first of several
        {"Settings/", "value", "<none>"},  // names are case-sensitive
        {"missing/", "x", "<none>"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, Attr(f.get(c.path), c.attr)) << c.path;
    EXPECT_EQ(f.getRoot(), f.get(""));
    EXPECT_EQ(L"settings", f.get("settings/")->getName());
}

TEST(Xml, ObligAttrThrowsWithTheName) {
    CXMLFile f = LoadOk("<r min=\"1\"/>");
    EXPECT_EQ("1", obligAttr(f.getRoot(), "min"));
    try {
        obligAttr(f.getRoot(), "max");
        // Reached only when obligAttr returns normally, which is the failure looked for.
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("missing attribute max", e.what());
    }
    // A null element is reported by the same kind of exception as a missing attribute.
    EXPECT_THROW(obligAttr(IXmlElementPtr(), "layout"), std::runtime_error);
}

TEST(Xml, TypedAttributeReaders) {
    CXMLFile f = LoadOk("<r w=\"12\" bad=\"1x\" b1=\"true\" b0=\"0\" m=\"1, 2,3,4\" m3=\"1,2,3\"/>");
    const IXmlElement& r = *f.getRoot();
    EXPECT_EQ(12, getIntAttr(r, "w", 5));
    // "1x" is no whole number, so the fallback is returned and not the leading 1.
    EXPECT_EQ(5, getIntAttr(r, "bad", 5));
    EXPECT_EQ(5, getIntAttr(r, "none", 5));
    EXPECT_TRUE(getBoolAttr(r, "b1", false));
    // The fallback is true, so false can come only from the "0" in the text.
    EXPECT_FALSE(getBoolAttr(r, "b0", true));
    EXPECT_TRUE(getBoolAttr(r, "none", true));
    RECT rc = {9, 9, 9, 9};
    // Four numbers are needed, and blanks after a comma do no harm.
    EXPECT_TRUE(getRectAttr(r, "m", rc));
    EXPECT_EQ(1, rc.left);
    EXPECT_EQ(4, rc.bottom);
    RECT keep = {9, 9, 9, 9};
    EXPECT_FALSE(getRectAttr(r, "m3", keep));
    // With three numbers the rectangle keeps its old values; it is not filled in part.
    EXPECT_EQ(9, keep.left);
}

TEST(Xml, StreamRoundTripAsUsedForDragData) {
    CXMLElementPtr root = std::make_shared<CXMLElement>("root");
    CXMLElementPtr panel = root->push_elem("panel");
    panel->push_attr("class", "tile");
    // push_elem returns the new child, so the chain goes one level deeper with each call.
    panel->push_elem("panelsettings")->push_elem("item")->push_attr("name", "height");
    std::ostringstream out;
    root->Save(out, CXMLElement::XML_SAVE_INDENT);
    std::istringstream in(out.str());
    CXMLFile f;
    int status;
    std::string error;
    ASSERT_TRUE(f.Load(in, status, error)) << error;
    EXPECT_EQ("tile", Attr(f.get("panel"), "class"));
    EXPECT_EQ("height", Attr(f.get("panel/panelsettings/item"), "name"));
}

TEST(Xml, ReadsOtherEncodingsByTheirDeclaration) {
    // windows-1252 e-acute, and UTF-16 with a byte order mark.
    CXMLFile a = LoadOk("<?xml version=\"1.0\" encoding=\"windows-1252\"?><r v=\"\xE9\"/>");
    EXPECT_EQ(L"\u00e9", a.getRoot()->getAttrs()[0].second);
    // Older files in the ANSI code page without a declared encoding.
    CXMLFile legacy = LoadOk("<?xml version=\"1.0\"?><r v=\"caf\xE9\"/>");
    // The byte E9 before a quote is not valid UTF-8, the default without a declaration, so the
    // reader has to fall back to the code page.
    EXPECT_EQ(L"caf\u00e9", legacy.getRoot()->getAttrs()[0].second);
    CXMLFile bare = LoadOk("<r v=\"\xE9t\xE9\"/>");
    EXPECT_EQ(L"\u00e9t\u00e9", bare.getRoot()->getAttrs()[0].second);
    std::wstring w = L"\xFEFF<r v=\"\u20ac\"/>";
    // On Windows a wchar_t is two bytes, low byte first, so the raw memory of the string is a
    // UTF-16 file with its mark.
    CXMLFile b = LoadOk(std::string((const char*)w.data(), w.size() * 2));
    EXPECT_EQ(L"\u20ac", b.getRoot()->getAttrs()[0].second);
}

TEST(Xml, BodiesKeepTheirLines) {
    CXMLFile f = LoadOk(
        "<root>\n"
        "  <script>\n  sub a()\n    b = 1 &lt; 2\n  end sub\n</script>\n"
        "  <cdata><![CDATA[if (a < b && c) {\n  x();\n}]]></cdata>\n"
        "  <empty>   </empty>\n"
        "</root>");
    std::wstring script = f.get("script")->getText();
    // Searches for the body rather than comparing it whole, so the line ends around it do not
    // matter. The escaped "&lt;" must come back as "<".
    EXPECT_NE(std::wstring::npos, script.find(L"sub a()\n    b = 1 < 2\n  end sub")) << cpp::w2std(script);
    EXPECT_EQ(L"if (a < b && c) {\n  x();\n}", f.get("cdata")->getText());
    EXPECT_EQ(3u, f.getRoot()->getChildCount());  // blanks between elements are no children
}

TEST(Xml, NamesFromDataNeverMakeTheFileUnreadable) {
    CXMLElementPtr root = std::make_shared<CXMLElement>("root");
    // Blank, "<", "&" and ">" may not stand in a name. Each becomes an underscore, giving
    // "my_tag___".
    CXMLElementPtr odd = root->push_elem(std::make_shared<CXMLElement>(std::string("my tag<&>")));
    // A name may not begin with a digit, so an underscore is put in front and the digit stays.
    odd->push_attr("1st", "a");
    // The colon is replaced too, since it would refer to a namespace prefix nobody declared.
    odd->push_attr("ns:name", "b");
    odd->push_attr("", "c");
    root->push_elem(std::make_shared<CXMLElement>(std::wstring(L"caf\u00e9")));
    CXMLFile f = LoadOk(root->SaveToString());
    ASSERT_EQ(2u, f.getRoot()->getChildCount());
    IXmlElementPtr e = f.getRoot()->getChild(0);
    EXPECT_EQ(L"my_tag___", e->getName());
    EXPECT_EQ("a", Attr(e, "_1st"));
    EXPECT_EQ("b", Attr(e, "ns_name"));
    EXPECT_EQ("c", Attr(e, "_"));
    // An accented letter is legal in a name and must not be replaced.
    EXPECT_EQ(L"caf\u00e9", f.getRoot()->getChild(1)->getName());
}
