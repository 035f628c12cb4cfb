/*
 * Covers the small system helpers: text encryption, registry access, time and date conversion,
 * monitor geometry, threads and the single-instance guard. The groups share no state, and each
 * helper function or class stands just before the tests that use it. Many checks concern failing
 * input, where the result, the output argument or the fallback value is fixed by the test. The
 * registry and instance tests use names of their own, and the registry test deletes its key tree
 * at the end.
 */
#include <gtest/gtest.h>
#include <pmutils/Crypt.h>
#include <pmutils/Display.h>
#include <pmutils/Registry.h>
#include <pmutils/Thread.h>
#include <pmutils/Time.h>
#include <atomic>
#include <cstdio>
#include <windows.h>
#include <wincrypt.h>

TEST(Crypt, RoundTripAndTheCodedTextDiffersFromThePlainOne) {
    // An ordinary text, a single character, and bytes outside ASCII together with a control
    // character, so nothing may depend on the input being printable.
    for (std::string plain : {std::string("s3cret pass"), std::string(1, 'x'), std::string("\xE4\xF6\xFC \x01\x7F")}) {
        std::string coded = encrypt(plain);
        ASSERT_FALSE(coded.empty());
        EXPECT_EQ(std::string::npos, coded.find(plain));
        EXPECT_EQ(std::string::npos, coded.find_first_not_of("0123456789abcdef")) << "stored as hex";
        EXPECT_EQ(plain, decrypt(coded));
    }
    EXPECT_EQ("", encrypt(""));
    std::string plain = "keep";
    EXPECT_TRUE(decrypt("", plain));
    EXPECT_EQ("", plain);
}

namespace {

// Well-formed protected data under a key that is not this user's plain one (the
// same data protected with a secret of its own), in the stored hex form.
std::string CodedUnderAnotherKey(const std::string& plain) {
    DATA_BLOB in = {(DWORD)plain.size(), (BYTE*)plain.data()};
    char secret[] = "another user";
    // CryptUnprotectData needs the same extra entropy that was used to protect the data. The size
    // includes the terminating zero, which is therefore part of the secret.
    DATA_BLOB entropy = {(DWORD)sizeof secret, (BYTE*)secret};
    DATA_BLOB out = {0, nullptr};
    // Forbidding user interface makes the call fail instead of waiting for somebody to answer a
    // prompt.
    if (!CryptProtectData(&in, L"Pelmora", &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return std::string();
    std::string hex;
    for (DWORD i = 0; i < out.cbData; ++i) {
        // Room for two hex digits and the terminator. A byte of value 10 becomes 0a, so each byte
        // takes exactly two characters.
        char b[3];
        snprintf(b, sizeof b, "%02x", out.pbData[i]);
        hex += b;
    }
    // CryptProtectData allocates the output itself and leaves it to the caller to release with
    // LocalFree.
    LocalFree(out.pbData);
    return hex;
}

}  // namespace

TEST(Crypt, ForeignOrDamagedTextsFailCleanly) {
    std::string coded = encrypt("password");
    std::string foreign = CodedUnderAnotherKey("password");
    ASSERT_FALSE(foreign.empty());
    std::string flipped = coded;
    // Two hex digits make a byte, so this is the high digit of the 24th byte from the end.
    size_t at = flipped.size() - 48;  // a byte of the protected payload
    // A 0 becomes 1 and any other digit becomes 0, so the text always changes yet remains valid
    // hex. It has to be refused by the check of the protected data, not by the hex parser.
    flipped[at] = flipped[at] == '0' ? '1' : '0';
    const std::string cases[] = {
        "password",          // a plain text stored before coding
        "abc",               // odd length
        "zz" + coded,        // not hex
        coded.substr(0, coded.size() - 8),  // cut short
        flipped,             // one bit changed
        foreign,             // whole, but protected under another key
        "0123456789abcdef0123456789abcdef",  // hex, but no protected data (as from another user's store)
    };
    for (const std::string& c : cases) {
        // The output starts with a text so that the check below can tell a cleared value from one
        // that was never written.
        std::string out = "untouched";
        EXPECT_FALSE(decrypt(c, out)) << c;
        EXPECT_EQ("", out);
        EXPECT_EQ("", decrypt(c));
    }
}

TEST(Registry, PathsWithSlashesAndValues) {
    HKEY key = OpenRegistry(HKEY_CURRENT_USER, "Software/Vantorq/PmUtilsTest/sub", KEY_ALL_ACCESS, true);
    ASSERT_TRUE(key);
    EXPECT_TRUE(WriteToReg(key, "text", "C:\\Program Files\\Pelmora\\pelmora.exe"));
    // The cast selects the number overload; a plain int would not name the type that is stored.
    EXPECT_TRUE(WriteToReg(key, "number", (DWORD)75));
    CloseRegistry(key);

    // The key was created with forward slashes and is opened here with backslashes; both spellings
    // must lead to the same key.
    key = OpenRegistry(HKEY_CURRENT_USER, "Software\\Vantorq\\PmUtilsTest\\sub");
    ASSERT_TRUE(key);
    std::string text;
    DWORD number = 0;
    EXPECT_TRUE(ReadFromReg(key, "text", text));
    EXPECT_EQ("C:\\Program Files\\Pelmora\\pelmora.exe", text);
    EXPECT_TRUE(ReadFromReg(key, "number", number));
    EXPECT_EQ(75u, number);
    std::string wrongType = "same";
    // Reading a number as text fails and leaves the output as it was, unlike decrypt, which clears
    // it.
    EXPECT_FALSE(ReadFromReg(key, "number", wrongType));
    EXPECT_EQ("same", wrongType);
    EXPECT_FALSE(ReadFromReg(key, "missing", text));
    CloseRegistry(key);
    // Without the create argument a missing key gives a null handle and is not created.
    EXPECT_FALSE(OpenRegistry(HKEY_CURRENT_USER, "Software/Vantorq/PmUtilsTest/none"));
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Vantorq\\PmUtilsTest");
}

namespace {
// Fields not given stay zero, including the day of the week and the milliseconds.
SYSTEMTIME At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    SYSTEMTIME t = {};
    t.wYear = y;
    t.wMonth = mo;
    t.wDay = d;
    t.wHour = h;
    t.wMinute = mi;
    t.wSecond = s;
    return t;
}
}  // namespace

TEST(Time, TimestampsAndDays) {
    SYSTEMTIME t = At(2026, 12, 19, 7, 5, 9);
    EXPECT_EQ("2026-12-19 07:05:09", timestamp2string(t));
    SYSTEMTIME def = At(2000, 1, 1);
    SYSTEMTIME back = string2timestamp("2026-12-19 07:05:09", def);
    EXPECT_EQ(timestamp2string(t), timestamp2string(back));
    // Month 13 and 30 February have the right shape but no such date exists, and the last text has
    // something after a valid timestamp. Each must give the default as a whole.
    for (const char* bad : {"", "yesterday", "2026-13-01 00:00:00", "2026-02-30 00:00:00", "2026-12-19 07:05:09 x"})
        EXPECT_EQ("2000-01-01 00:00:00", timestamp2string(string2timestamp(bad, def))) << bad;
    // The result is the second time minus the first in whole days, rounded down. One minute short
    // of seven days gives 6, and one hour backwards gives -1, not 0.
    struct Case {
        SYSTEMTIME a, b;
        int days;
    } cases[] = {
        {At(2026, 12, 1), At(2026, 12, 8), 7},
        {At(2026, 12, 1, 12), At(2026, 12, 8, 11, 59), 6},  // not yet seven whole days
        {At(2026, 2, 27), At(2026, 3, 1), 2},
        {At(2026, 12, 31), At(2027, 1, 1), 1},
        {At(2026, 12, 8), At(2026, 12, 1), -7},
        {At(2026, 12, 8, 1), At(2026, 12, 8), -1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.days, daysBetween(c.a, c.b)) << timestamp2string(c.a);
}

TEST(Time, HumanDates) {
    SYSTEMTIME now = localTimeNow();
    // Position 0 with the trailing space means that the word comes first and the time follows it.
    EXPECT_EQ(0u, date2humanstring(now, 0, nullptr, "Today", "Yesterday", "Tomorrow").find("Today "));
    EXPECT_EQ("Today", date2humanstring(now, DHS_DATE_ONLY, nullptr, "Today", "Yesterday", "Tomorrow"));
    SYSTEMTIME old = At(2001, 3, 4, 15, 6, 7);
    std::string plain = date2humanstring(old, DHS_DATE_ONLY, nullptr, "Today", "Yesterday", "Tomorrow");
    EXPECT_NE(std::string::npos, plain.find("2001")) << plain;
    // Text between single quotes is copied as it stands and a doubled quote gives one apostrophe.
    // Hour 15 appears as 15 for HH and as 03 for hh, with PM from tt.
    EXPECT_EQ("04.03.2001 15:06 at 03 PM '",
              date2humanstring(old, 0, "dd.MM.yyyy HH:mm 'at' hh tt ''", "Today", "Yesterday", "Tomorrow"));
    // Single letters give no leading zeros, so 15:06:07 becomes 3:6:7 on the 12-hour clock.
    EXPECT_EQ("4/3/01 3:6:7", date2humanstring(old, 0, "d/M/yy h:m:s", "", "", ""));
}

TEST(Display, PrimaryMonitorAndSegments) {
    RECT r = GetScreenRect(GetDefaultDisplay());
    EXPECT_EQ(0, r.left);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), r.right);
    // A null display must give the same rectangle as the default one.
    RECT n = GetScreenRect(nullptr);
    EXPECT_TRUE(EqualRect(&r, &n));
    EXPECT_FALSE(isTemporaryVideoMode());
    EXPECT_FALSE(isWindows9X());
    POINT a = {0, 0}, b = {10, 0};
    // Here the nearest point is (5,0), straight below. For (13,4) it is the end (10,0), and sides
    // of 3 and 4 give 5. With equal ends the segment has no length to divide by, so the plain
    // distance to the point counts.
    EXPECT_DOUBLE_EQ(5.0, DistanceFromSegment(a, b, POINT{5, 5}));
    EXPECT_DOUBLE_EQ(5.0, DistanceFromSegment(a, b, POINT{13, 4}));  // beyond the end
    EXPECT_DOUBLE_EQ(5.0, DistanceFromSegment(a, a, POINT{3, 4}));   // a point
}

namespace {
class Counter : public CThreadImpl {
public:
    // The counters are atomic because the worker thread changes them while the object belongs to
    // the test's thread. The thread id is an ordinary field and is read after the thread has been
    // waited for.
    std::atomic<int> runs{0}, ends{0};
    DWORD seenId = 0;
    bool fail = false;
    void Run() override {
        seenId = GetCurrentThreadId();
        // Counted before the exception, so a failing run still shows as one run.
        ++runs;
        if (fail) throw std::runtime_error("worker fault");
    }
    void OnThreadEnd() override { ++ends; }
};
}  // namespace

TEST(Thread, RunsTheBodyOnItsOwnThread) {
    Counter c;
    HANDLE h = c.CreateThread();
    ASSERT_TRUE(h);
    // The wait comes before the counters are read, and before c goes out of scope, since the
    // thread works on that object.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(h, 5000));
    // The caller owns the handle that CreateThread returned and closes it.
    CloseHandle(h);
    EXPECT_EQ(1, c.runs);
    EXPECT_EQ(1, c.ends);
    EXPECT_EQ(c.GetThreadId(), c.seenId);
    EXPECT_NE(GetCurrentThreadId(), c.seenId);

    CStackThread<Counter> s;
    s.fail = true;  // an exception ends the thread, not the process
    ASSERT_TRUE(s.Start());
    // A second start is refused as long as the first has not been joined, so the body runs once.
    EXPECT_FALSE(s.Start());
    EXPECT_TRUE(s.Join(5000));
    EXPECT_FALSE(s.IsRunning());
    EXPECT_EQ(1, s.runs);
    // OnThreadEnd has to be called even when Run leaves through an exception.
    EXPECT_EQ(1, s.ends);
}

TEST(Thread, SingleInstance) {
    EXPECT_FALSE(CLimitSingleInstance::IsHeld("PmUtilsTestInstance"));
    {
        // The inner block sets the lifetime of both guards. They are destroyed in reverse order at
        // its end, after which the name must be free again.
        CLimitSingleInstance first("PmUtilsTestInstance");
        EXPECT_FALSE(first.IsAnotherInstanceRunning());
        EXPECT_TRUE(CLimitSingleInstance::IsHeld("PmUtilsTestInstance"));
        // The second guard is in the same process, so the check concerns the name being held
        // already, not a different process.
        CLimitSingleInstance second("PmUtilsTestInstance");
        EXPECT_TRUE(second.IsAnotherInstanceRunning());
    }
    EXPECT_FALSE(CLimitSingleInstance::IsHeld("PmUtilsTestInstance"));
}
