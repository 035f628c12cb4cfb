// Mail through Simple MAPI. Only the failing side can be tried here: with no mail
// system the call returns at once with a readable reason and nothing crashes.
#include <gtest/gtest.h>
#include <pmutils/SendMail.h>
#include "pmtest.h"

namespace {

const char* kMessaging = "SOFTWARE\\Microsoft\\Windows Messaging Subsystem";

// Sets (or, with null, removes) the system's "Simple MAPI present" mark for the
// life of the object, and puts back what was there.
class MapiMark {
public:
    explicit MapiMark(const char* value)
    {
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, kMessaging, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &m_key, nullptr);
        DWORD size = sizeof m_old - 1;
        m_had = RegQueryValueExA(m_key, "MAPI", nullptr, nullptr, reinterpret_cast<BYTE*>(m_old), &size) ==
                ERROR_SUCCESS;
        Set(value);
    }
    ~MapiMark()
    {
        Set(m_had ? m_old : nullptr);
        RegCloseKey(m_key);
    }
    bool Ok() const { return m_key != nullptr; }

private:
    void Set(const char* value)
    {
        if (value)
            RegSetValueExA(m_key, "MAPI", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), DWORD(strlen(value) + 1));
        else
            RegDeleteValueA(m_key, "MAPI");
    }
    HKEY m_key = nullptr;
    char m_old[16] = "";
    bool m_had = false;
};

TEST(SendMail, FailsCleanlyWithoutAMailSystem)
{
    const std::string dir = pmtest::ScratchDir("nomail");
    const std::string stat = dir + "\\pelmora.stat";
    ASSERT_TRUE(pmtest::WriteText(stat, "statistics"));
    HWND owner = CreateWindowA("STATIC", "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    for (const char* mark : {"0", static_cast<const char*>(nullptr)}) {
        MapiMark noMail(mark);
        ASSERT_TRUE(noMail.Ok());
        std::string error;
        DWORD start = GetTickCount();
        EXPECT_FALSE(simplemapi::SendMail(owner, "support@pelmora.test", "support@pelmora.test", "", "", {stat},
                                          error));
        EXPECT_LT(GetTickCount() - start, 5000u);
        EXPECT_NE(error.find("No mail program"), std::string::npos) << error;
        EXPECT_FALSE(simplemapi::SendMail(nullptr, "", "", "subject", "body", {}, error));
        EXPECT_NE(error.find("No mail program"), std::string::npos) << error;
    }
    EXPECT_TRUE(IsWindowEnabled(owner));
    DestroyWindow(owner);
}

TEST(SendMail, MissingAttachmentFailsBeforeTheMailProgram)
{
    const std::string dir = pmtest::ScratchDir("attach");
    ASSERT_TRUE(pmtest::WriteText(dir + "\\pelmora.stat", "statistics"));
    const std::string missing = dir + "\\pelmora.log";
    std::string error;
    EXPECT_FALSE(simplemapi::SendMail(nullptr, "support@pelmora.test", "support@pelmora.test", "", "",
                                      {dir + "\\pelmora.stat", missing}, error));
    EXPECT_NE(error.find(missing), std::string::npos) << error;
}

}  // namespace
