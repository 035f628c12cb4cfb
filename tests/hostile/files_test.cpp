// Every file the system reads refuses a document type declaration, however it
// is hidden before the root element and in whatever encoding the file is.
#include <gtest/gtest.h>
#include "pmtest.h"
#include "LanguageXml.h"
#include "SettingsFiles.h"
#include "SkinNode.h"
#include "XmlNode.h"
#include "ServicePtr.h"
#include <comkit/comkit.h>
#include <pmutils/XML.h>
#include <functional>

namespace {

// The text in another encoding: "le16", "be16", "le32", "be32" (each with or
// without a byte order mark), "utf8bom"; anything else leaves it as it is.
std::string Encode(const std::string& text, const std::string& how, bool mark)
{
    if (how == "utf8bom") return "\xEF\xBB\xBF" + text;
    // Bytes per character, taken from the digits in the name. A name without "16" or "32" gives 1,
    // and the text is returned unchanged, whatever mark says.
    const int width = how.find("16") != std::string::npos ? 2 : how.find("32") != std::string::npos ? 4 : 1;
    if (width == 1) return text;
    const bool big = how.compare(0, 2, "be") == 0;
    std::string out;
    // Writes one unit byte by byte, the highest byte first when big is set. The mark 0xFEFF
    // becomes FE FF for "be16", FF FE for "le16" and FF FE 00 00 for "le32".
    auto put = [&](unsigned u) {
        for (int k = 0; k < width; ++k) out += char((u >> (8 * (big ? width - 1 - k : k))) & 0xFF);
    };
    if (mark) put(0xFEFF);
    // Each byte becomes one unit, which is correct for the ASCII texts of these tests. The
    // unsigned type keeps a byte above 0x7F from being sign-extended into the upper bytes.
    for (unsigned char c : text) put(c);
    return out;
}

// Uses the entity that kDtd declares. If a loader accepted the declaration and expanded it, the
// position would read 1,2,300,400.
const std::string kEntityRoot =
    "<config><settings><item name=\"windowpos\" value=\"&pos;\"/></settings><skin/><commands/></config>";
const std::string kDtd = "<!DOCTYPE config [<!ENTITY pos \"1,2,300,400\">]>";

struct Loader {
    const char* name;
    // Loads the file; true when the system would use it.
    std::function<bool(const std::string&)> load;
};

// The ways in which a file gets into the system, brought down to one yes or no. Each call loads
// into an object of its own, so no result depends on a file loaded earlier.
std::vector<Loader> Loaders()
{
    return {
        {"settings file",
         [](const std::string& path) {
             comkit::ComPtr<CXmlNodeFile> doc;
             CreateXmlNodeFile(doc.ReleaseAndGetAddressOf());
             // The path is the only candidate, so index 0 means that it was used and -1 that it
             // was refused.
             return LoadSettingsChain(doc.Get(), {path}) == 0;
         }},
        {"configuration file",
         [](const std::string& path) {
             comkit::ComPtr<CXmlNodeFile> doc;
             CreateXmlNodeFile(doc.ReleaseAndGetAddressOf());
             int status = 0;
             std::string error;
             // Both are required: a true result with a status other than 0 does not count as
             // loaded.
             return doc->Load(path, status, error) && status == 0;
         }},
        {"skin file",
         [](const std::string& path) {
             skin::SkinNode root;
             std::string error;
             return skin::LoadSkinNode(path, root, error);
         }},
        {"language file",
         [](const std::string& path) {
             CLanguageElement root;
             std::string error;
             return LoadLanguageDocument(path, root, error);
         }},
    };
}

}  // namespace

TEST(HostileFiles, DocumentTypeDeclarationsAreRefusedInEveryFile)
{
    // 70 * 1024 characters are more than 64 KB, so a search that looked only at the first 64 KB of
    // the file would never reach the declaration behind the comment.
    const std::string bigComment = "<!--" + std::string(70 * 1024, 'c') + "-->";
    struct Case {
        const char* what;
        std::string text;
        const char* encoding;  // as Encode takes it
        bool mark;
        // The two unterminated rows expect XML_ERR_DAMAGED: the comment or instruction swallows
        // the declaration and never ends, so the document is broken before a declaration is found.
        int status;            // of the XML loader; XML_OK: the file is used
    } cases[] = {
        {"plain", kDtd + kEntityRoot, "", false, XML_ERR_DTD},
        {"after the declaration", "<?xml version=\"1.0\"?>" + kDtd + kEntityRoot, "", false, XML_ERR_DTD},
        {"after an instruction holding '<'", "<?pm <x?>" + kDtd + kEntityRoot, "", false, XML_ERR_DTD},
        {"after an instruction holding '<!DOCTYPE'", "<?pm <!DOCTYPE x [ ?>" + kDtd + kEntityRoot, "", false,
         XML_ERR_DTD},
        {"after a 70 KB comment", bigComment + kDtd + kEntityRoot, "", false, XML_ERR_DTD},
        {"after comments, blanks and instructions", "<?xml version=\"1.0\"?>\r\n<!-- a -->\n\t<?x y?> <!--b-->" + kDtd +
             kEntityRoot, "", false, XML_ERR_DTD},
        {"in lower case", "<!doctype config>" + kEntityRoot, "", false, XML_ERR_DTD},
        {"behind an unterminated comment", "<!-- " + kDtd + kEntityRoot, "", false, XML_ERR_DAMAGED},
        {"behind an unterminated instruction", "<?pm " + kDtd + kEntityRoot, "", false, XML_ERR_DAMAGED},
        {"UTF-8 with a mark", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + kDtd + kEntityRoot, "utf8bom", false,
         XML_ERR_DTD},
        {"UTF-16 little-endian", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + kDtd + kEntityRoot, "le16", true,
         XML_ERR_DTD},
        {"UTF-16 big-endian", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + kDtd + kEntityRoot, "be16", true,
         XML_ERR_DTD},
        {"UTF-16 little-endian without a mark", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + kDtd + kEntityRoot,
         "le16", false, XML_ERR_DTD},
        {"UTF-16 big-endian without a mark", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + kDtd + kEntityRoot,
         "be16", false, XML_ERR_DTD},
        {"UTF-16 after a 70 KB comment", bigComment + kDtd + kEntityRoot, "le16", true, XML_ERR_DTD},
        {"UTF-32 little-endian", kDtd + kEntityRoot, "le32", true, XML_ERR_DTD},
        {"UTF-32 big-endian without a mark", kDtd + kEntityRoot, "be32", false, XML_ERR_DTD},
        // What only looks like a declaration is no reason to refuse a file.
        {"inside a comment", "<!-- <!DOCTYPE config> -->" + std::string("<config/>"), "", false, XML_OK},
        {"inside an instruction", "<?pm <!DOCTYPE config>?><config/>", "", false, XML_OK},
        {"inside the root element's text", "<config>&lt;!DOCTYPE x&gt;<![CDATA[<!DOCTYPE y>]]></config>", "", false,
         XML_OK},
    };
    const std::string dir = pmtest::ScratchDir("dtd");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A separate file for each case, case1.xml onwards, so no case can read the text of
        // another.
        const std::string path = dir + "\\case" + std::to_string(++n) + ".xml";
        ASSERT_TRUE(pmtest::WriteText(path, Encode(c.text, c.encoding, c.mark)));
        CXMLFile file;
        // Compared on success too, so Load has to set the status in either case; if it did not,
        // the -1 would remain and be compared.
        int status = -1;
        std::string error;
        EXPECT_EQ(file.Load(path, status, error), c.status == XML_OK) << error;
        EXPECT_EQ(status, c.status) << error;
        // A refused file leaves no partial tree behind, and the message names the file.
        if (c.status != XML_OK) {
            EXPECT_FALSE(file.getRoot());
            EXPECT_NE(error.find(path), std::string::npos) << error;
        }
        // The same file goes through every loader, which ties them all to the verdict of CXMLFile.
        // The accepted rows hold little more than an empty config element, so each loader must
        // also take a document without any of its own content.
        for (const Loader& l : Loaders())
            EXPECT_EQ(l.load(path), c.status == XML_OK) << l.name;
    }
}

TEST(HostileFiles, AnEntityNeverReachesTheSettings)
{
    // The settings file with the entity is refused; its backup is used instead,
    // and the position it holds is its own.
    const std::string dir = pmtest::ScratchDir("entity");
    const std::string current = dir + "\\settings.xml", backup = dir + "\\settings.bak.xml";
    // The instruction holding '<' stands in front, so a check that took the first '<' after "<?"
    // for the root element would miss the declaration.
    pmtest::WriteText(current, "<?pm <x?>" + kDtd + kEntityRoot);
    // The backup's position differs from that of the entity in every number, so the value read at
    // the end tells which file it came from.
    pmtest::WriteText(backup, "<config><settings><item name=\"windowpos\" value=\"5,6,700,800\"/></settings></config>");
    comkit::ComPtr<CXmlNodeFile> doc;
    CreateXmlNodeFile(doc.ReleaseAndGetAddressOf());
    // Index 1 is the backup: the refused file is passed over like a damaged one.
    EXPECT_EQ(LoadSettingsChain(doc.Get(), {current, backup}), 1);
    pm::CXmlNodePtr root(doc.Get());
    EXPECT_EQ(root.GetNode("settings/item[@name=windowpos]").GetAttributeDef("value", ""), "5,6,700,800");
}

TEST(HostileFiles, DeeplyNestedElementsAreRefusedWithoutACrash)
{
    const std::string dir = pmtest::ScratchDir("deep");
    // 200 levels must load, while 5000 and 100000 must be refused. The 1000 used below only
    // separates these groups; the test does not fix the exact limit.
    for (int depth : {200, 5000, 100000}) {
        SCOPED_TRACE(depth);
        std::string text;
        // A level takes 7 characters, 3 to open and 4 to close, so 8 for each is enough: 700000 of
        // 800000 at the greatest depth.
        text.reserve(size_t(depth) * 8);
        for (int i = 0; i < depth; ++i) text += "<a>";
        for (int i = 0; i < depth; ++i) text += "</a>";
        const std::string path = dir + "\\deep" + std::to_string(depth) + ".xml";
        pmtest::WriteText(path, text);
        CXMLFile file;
        int status = -1;
        std::string error;
        // A parser that recursed once for each level without a limit could run out of stack here
        // and end the whole test program, so merely getting past this call is part of the check.
        const bool loaded = file.Load(path, status, error);
        EXPECT_EQ(loaded, depth <= 1000) << error;
        if (!loaded) {
            EXPECT_EQ(status, XML_ERR_DAMAGED) << error;
        }
    }
}
