// The memory report: file numbering, the lines from chosen figures, and a real
// report of this process.
#include <gtest/gtest.h>
#include <pmutils/Paths.h>
#include <string>
#include <vector>
#include "MemStat.h"
#include "pmtest.h"

using namespace memstat;

namespace {

// Builds the record that VirtualQuery would fill for one region, so the tests choose every figure
// themselves. Fields not set here stay zero. The state defaults to MEM_COMMIT, and a case that
// wants a region without committed memory has to pass another state.
MEMORY_BASIC_INFORMATION Region(uint32_t base, uint32_t allocationBase, uint32_t size, DWORD type, DWORD protect,
                                DWORD state = MEM_COMMIT)
{
    MEMORY_BASIC_INFORMATION r = {};
    // The 32-bit address is widened to the size of a pointer first, so that the cast also holds in
    // a 64-bit build.
    r.BaseAddress = reinterpret_cast<void*>(static_cast<uintptr_t>(base));
    r.AllocationBase = reinterpret_cast<void*>(static_cast<uintptr_t>(allocationBase));
    r.RegionSize = size;
    r.Type = type;
    r.Protect = protect;
    r.State = state;
    return r;
}

}  // namespace

TEST(MemoryReport, TakesTheFirstFreeNumber)
{
    // The third case shows that a gap is filled: with 1 and 3 present the answer is 2, not the
    // highest number plus one. With 2 alone the numbering still starts at 1.
    struct Case {
        const char* name;
        std::vector<int> present;
        int expected;
    } cases[] = {
        {"none", {}, 1},
        {"one-and-two", {1, 2}, 3},
        {"one-and-three", {1, 3}, 2},
        {"only-two", {2}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = pmtest::ScratchDir(c.name);
        // A file that cannot be written ends the whole test, since the expected number would mean
        // nothing without it.
        for (int n : c.present)
            ASSERT_TRUE(pmtest::WriteText(MakeMemStatFileName(folder, n), "old"));
        // The number is asked for before the report is written, because the new file takes that
        // number and moves the first free one on.
        EXPECT_EQ(NextMemStatNumber(folder), c.expected);
        const std::string written = DumpMemoryStatistics(folder);
        EXPECT_EQ(written, folder + "\\pelmora" + std::to_string(c.expected) + ".memstat");
        // The files that were there are left as they were.
        for (int n : c.present)
            EXPECT_EQ(pmtest::ReadText(MakeMemStatFileName(folder, n)), "old");
    }
    // A folder that already ends in a backslash gets no second one.
    EXPECT_EQ(MakeMemStatFileName("C:\\t\\", 7), "C:\\t\\pelmora7.memstat");
}

TEST(MemoryReport, NumberFormsAndProtectionLabels)
{
    // Both forms pad to eight digits, but Hex8 writes small letters and Ptr8 capitals.
    EXPECT_EQ(Hex8(0xf000), "0000f000");
    EXPECT_EQ(Hex8(0xFFFFFFFF), "ffffffff");
    EXPECT_EQ(Ptr8(0x40f000), "0040F000");
    // Labels are padded to four characters to keep the columns of the region lines aligned.
    // Modifiers such as PAGE_GUARD and PAGE_NOCACHE do not change the label. A value with no base
    // protection, or with two at once, gives an empty text.
    const struct {
        DWORD protect;
        const char* label;
    } labels[] = {
        {PAGE_NOACCESS, "NA  "},          {PAGE_READONLY, "RO  "},
        {PAGE_READWRITE, "RW  "},         {PAGE_READWRITE | PAGE_GUARD, "RW  "},
        {PAGE_WRITECOPY | PAGE_NOCACHE, "WC  "}, {PAGE_EXECUTE, "E   "},
        {PAGE_EXECUTE_READ, "ER  "},      {PAGE_EXECUTE_READWRITE, "ERW "},
        {PAGE_EXECUTE_WRITECOPY, "EWC "}, {0, ""},
        {PAGE_READONLY | PAGE_READWRITE, ""},
    };
    for (const auto& l : labels)
        EXPECT_EQ(ProtectionLabel(l.protect), l.label) << std::hex << l.protect;
}

TEST(MemoryReport, PercentagesDoNotOverflowAndNeverDivideByZero)
{
    const uint32_t mb = 1u << 20;
    // Multiplying first in 32 bits would wrap: 104857600 * 100 is 10485760000, which leaves
    // 1895825408 and would give 9 percent instead of 50.
    EXPECT_EQ(Percent(100 * mb, 200 * mb), 50u);
    EXPECT_EQ(Percent(0xFFFFFFFFu, 0xFFFFFFFFu), 100u);
    // The result is cut, not rounded: 33.33 becomes 33. A total of zero gives 0 in the next check.
    EXPECT_EQ(Percent(1, 3), 33u);
    EXPECT_EQ(Percent(5, 0), 0u);
}

TEST(MemoryReport, ModuleAndHeapLines)
{
    CMemStat stat;
    stat.SetProbes(0x00150010, 0x00990000);
    // The name is set to the right in 20 columns, and a longer one, as in the next check, is
    // printed whole and pushes the rest along. The size appears in hexadecimal and in KB: 0x2a000
    // is 172032 bytes, or 168KB.
    EXPECT_EQ(stat.ModuleLine({0x00400000, 0x0002a000, "pelmora.exe", "C:\\p\\pelmora.exe"}),
              "         pelmora.exe 00400000 0002a000      168KB C:\\p\\pelmora.exe\n");
    EXPECT_EQ(stat.ModuleLine({0x7b000000, 0x00100000, "a-module-name-longer-than-twenty.dll", "C:\\x.dll"}),
              "a-module-name-longer-than-twenty.dll 7b000000 00100000     1024KB C:\\x.dll\n");
    // The same base again replaces the entry in the map.
    stat.ModuleLine({0x00400000, 0x0002a000, "pelmora.exe", "C:\\p\\pelmora.exe"});
    // Three calls were made but they used two different bases, and the count is of bases.
    EXPECT_EQ(stat.ModuleCountLine(), "Adresses: 2\n\n");

    // The heap runs from 0x00150000 to 0x00160000 and holds the first probe, 0x00150010, hence the
    // PM CRT mark. The last argument adds the word default.
    EXPECT_EQ(stat.HeapLine(0x00150000, 0x00160000, 0x3000, true), "Heap: 00150000 00160000 12KB PM CRT default \n");
    // The second probe lies at the end of this heap but leaves no mark on a heap line. The size
    // 0x7ff is 2047 bytes and is cut to 1KB.
    EXPECT_EQ(stat.HeapLine(0x00980010, 0x00990000, 0x7ff, false), "Heap: 00980010 00990000 1KB \n");
    // The probe at the very end of a heap still counts as inside it.
    stat.SetProbes(0x00990000, 0x00990000);
    EXPECT_EQ(stat.HeapLine(0x00980010, 0x00990000, 0, false), "Heap: 00980010 00990000 0KB PM CRT \n");
    stat.SetProbes(0x00150010, 0x00990000);
    // The summary depends on all the heap lines above. The base 0x00980010 came twice, so two
    // heaps are counted, and the bytes add up to 12288 + 2047 + 0 = 14335, cut to 13KB. The first
    // probe is printed too, which is why it was set back before this call.
    EXPECT_EQ(stat.HeapSummary(), "Heaps: 00000002\nHeaps size: 13KB\n\nPM CRT:  00150010\n\n");
}

TEST(MemoryReport, RegionLinesAndTotals)
{
    CMemStat stat;
    // The heap key keeps seven hexadecimal digits: 0x12345678 becomes 0x02345000.
    stat.SetProbes(0x00152000, 0x00981000);
    // Modules and heaps go in before any region, because DumpRegion takes its names from them. An
    // image is looked up by its allocation base: the region at 0x00401000 finds pelmora.exe
    // through 0x00400000.
    stat.ModuleLine({0x00400000, 0x00010000, "pelmora.exe", "C:\\p\\pelmora.exe"});
    stat.HeapLine(0x00980000, 0x00990000, 0, false);
    stat.HeapLine(0x12345678, 0x12346000, 0, false);

    const uint32_t mb = 1u << 20;
    // The probes lie inside their regions, not at the start: 0x00981000 in the 64KB from
    // 0x00980000, and 0x00152000 in the 16KB from 0x00150000. An image without a known module
    // shows a question mark, and reserved memory gives no line at all.
    const struct {
        const char* name;
        MEMORY_BASIC_INFORMATION region;
        const char* line;
    } cases[] = {
        {"heap with the BSTR", Region(0x00980000, 0x00980000, 0x10000, MEM_PRIVATE, PAGE_READWRITE),
         "00980000 00010000 00980000 PRIVATE RW  HEAP BSTR                     64KB \n"},
        {"masked heap key", Region(0x02345000, 0x02345000, 0x1000, MEM_PRIVATE, PAGE_READWRITE | PAGE_GUARD),
         "02345000 00001000 02345000 PRIVATE RW  HEAP                           4KB \n"},
        {"private with the CRT probe", Region(0x00150000, 0x00150000, 0x4000, MEM_PRIVATE, PAGE_READWRITE),
         "00150000 00004000 00150000 PRIVATE RW  PM CRT                        16KB \n"},
        {"mapped", Region(0x00200000, 0x00200000, 0x2000, MEM_MAPPED, PAGE_READONLY),
         "00200000 00002000 00200000 MAPPED  RO  -                              8KB \n"},
        {"image of a module", Region(0x00401000, 0x00400000, 0x1000, MEM_IMAGE, PAGE_EXECUTE_READ),
         "00401000 00001000 00400000 IMAGE   ER  pelmora.exe                    4KB \n"},
        {"image of no module", Region(0x10000000, 0x10000000, 0x1000, MEM_IMAGE, PAGE_WRITECOPY),
         "10000000 00001000 10000000 IMAGE   WC  ?                              4KB \n"},
        {"other type", Region(0x20000000, 0x20000000, 0x1000, 0, 0x1234),
         "20000000 00001000 20000000  -                                     4KB \n"},
        {"reserved only", Region(0x30000000, 0x30000000, 0x1000, MEM_PRIVATE, PAGE_READWRITE, MEM_RESERVE), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stat.DumpRegion(c.region), c.line) << c.name;
    EXPECT_EQ(CMemStat::VirtualMemoryHeader(), "ADDRESS  SIZE     BASE     TYPE     -------------------- \n");

    // The totals example: 100 MB of images in 200 MB.
    CMemStat totals;
    // A new object is used so that the regions above do not add to these totals. The sizes are
    // 102400, 61440 and 40960 KB, together 204800, which gives 50, 30 and 20 percent. No heap was
    // entered, so the heap share stays 0.
    totals.DumpRegion(Region(0x01000000, 0x01000000, 100 * mb, MEM_IMAGE, PAGE_READONLY));
    totals.DumpRegion(Region(0x08000000, 0x08000000, 60 * mb, MEM_PRIVATE, PAGE_READWRITE));
    totals.DumpRegion(Region(0x0C000000, 0x0C000000, 40 * mb, MEM_MAPPED, PAGE_READONLY));
    EXPECT_EQ(totals.Summary(),
              "\n;RO  - READONLY\n;RW  - READWRITE\n;WC  - WRITECOPY\n;E   - EXECUTE\n;ER  - EXECUTE_READ\n"
              ";ERW - EXECUTE_READWRITE\n;EWC - EXECUTE WRITECOPY\n\n"
              "Image:   102400KB (50%)\nMapped:  40960KB (20%)\nPrivate: 61440KB (30%)\nHeap:    0KB (0%)\n"
              "Total:   204800KB \n");
    // Nothing counted: every percentage is 0.
    CMemStat empty;
    const std::string summary = empty.Summary();
    EXPECT_NE(summary.find("Image:   0KB (0%)\n"), std::string::npos) << summary;
    EXPECT_NE(summary.find("Total:   0KB \n"), std::string::npos) << summary;
}

TEST(MemoryReport, TheReportOfThisProcess)
{
    const std::string folder = pmtest::ScratchDir("real");
    const std::string file = DumpMemoryStatistics(folder);
    ASSERT_EQ(file, folder + "\\pelmora1.memstat");
    const std::string text = pmtest::ReadText(file);
    // Lines end in CR LF; the sections come in order.
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
    // The searched words must match the report letter for letter, including its spelling of this
    // one.
    const size_t modules = text.find("Adresses: ");
    const size_t heaps = text.find("Heaps: ");
    const size_t header = text.find("ADDRESS  SIZE     BASE     TYPE     -------------------- \r\n");
    const size_t total = text.find("Total:   ");
    // A section that is not found has the position npos, the largest size_t, which would let a
    // "less than" check pass. These two are therefore confirmed before the order is compared.
    ASSERT_NE(modules, std::string::npos) << text.substr(0, 2000);
    ASSERT_NE(heaps, std::string::npos) << text.substr(0, 2000);
    EXPECT_LT(modules, heaps);
    EXPECT_LT(heaps, header);
    EXPECT_LT(header, total);
    // This test program and the system DLLs are listed; the heaps were walked.
    EXPECT_NE(text.find("host_memstat_test.exe "), std::string::npos);
    EXPECT_NE(text.find("kernel32.dll "), std::string::npos);
    // On failure the message shows up to 2000 characters before the heap summary. The condition
    // keeps the unsigned subtraction from wrapping when the summary starts earlier than that.
    EXPECT_NE(text.find("default \r\n"), std::string::npos) << text.substr(heaps > 2000 ? heaps - 2000 : 0, 2000);
    EXPECT_NE(text.find(" IMAGE   "), std::string::npos);
    EXPECT_EQ(text.find("Heaps: 00000000"), std::string::npos);
    // A second report takes the next number.
    EXPECT_EQ(DumpMemoryStatistics(folder), folder + "\\pelmora2.memstat");
}
