/*
 * Builds a text report about the process's own address space and writes it to a newly numbered
 * file. DumpMemoryStatistics claims the file first, then lets one CMemStat fill a string, converts
 * the line ends and writes everything in one call. The order of the CMemStat calls matters: module
 * lines fill the module map and heap lines the set of heap bases, and DumpRegion looks up both to
 * name a region's owner. DumpRegion also adds up the totals that Summary prints, so Summary comes
 * last.
 */
#include "MemStat.h"
#include <pmutils/Log.h>
#include <pmutils/Paths.h>
#include <tlhelp32.h>
#include <oleauto.h>
#include <cstdio>
#include <vector>

namespace memstat {

std::string MakeMemStatFileName(const std::string& folder, int n)
{
    return pathAddBackslash(folder) + "pelmora" + std::to_string(n) + ".memstat";
}

int NextMemStatNumber(const std::string& folder)
{
    int n = 1;
    // Counting upwards fills a gap first: with files 1 and 3 present the answer is 2. The number
    // is only a starting point, since another process can take it before the file is opened;
    // DumpMemoryStatistics handles that case.
    while (fileExists(MakeMemStatFileName(folder, n)))
        ++n;
    return n;
}

std::string Hex8(uint32_t value)
{
    char text[16];
    // The cast matches the "l" of the format. Eight digits and the terminator take 9 of the 16
    // bytes.
    snprintf(text, sizeof text, "%08lx", static_cast<unsigned long>(value));
    return text;
}

std::string Ptr8(uint32_t value)
{
    char text[16];
    snprintf(text, sizeof text, "%08lX", static_cast<unsigned long>(value));
    return text;
}

std::string ProtectionLabel(DWORD protect)
{
    // Guard and no-cache are modifiers added to one base protection and would keep every case from
    // matching: PAGE_READWRITE with PAGE_GUARD is 0x104, which the mask turns into 0x04, "RW  ".
    // The labels are padded to four characters because the owner column follows directly.
    switch (protect & ~DWORD(PAGE_GUARD | PAGE_NOCACHE)) {
    case PAGE_NOACCESS: return "NA  ";
    case PAGE_READONLY: return "RO  ";
    case PAGE_READWRITE: return "RW  ";
    case PAGE_WRITECOPY: return "WC  ";
    case PAGE_EXECUTE: return "E   ";
    case PAGE_EXECUTE_READ: return "ER  ";
    case PAGE_EXECUTE_READWRITE: return "ERW ";
    case PAGE_EXECUTE_WRITECOPY: return "EWC ";
    }
    return std::string();
}

unsigned Percent(uint32_t part, uint32_t total)
{
    if (total == 0)
        return 0;
    // Widened before the multiplication, as part * 100 exceeds 32 bits from about 43 million
    // bytes. The division rounds down: 1 of 3 gives 33.
    return static_cast<unsigned>(static_cast<uint64_t>(part) * 100u / total);
}

}  // namespace memstat

using namespace memstat;

namespace {

std::string PadLeft(const std::string& text, size_t width)
{
    // A text that is too long is returned whole, so a long name shifts the rest of its line. The
    // test also keeps the unsigned subtraction from wrapping to a huge count.
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string PadRight(const std::string& text, size_t width)
{
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

uint32_t Address(const void* p)
{
    // Keeps the low 32 bits of the pointer, the width in which the report stores and prints
    // addresses.
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}

bool Within(uint32_t address, uint32_t low, uint64_t high)
{
    // Both ends count as inside. high has 64 bits so that a caller can pass base + size without
    // wrapping: 0xFFFF0000 + 0x10000 stays 0x100000000.
    return address >= low && address <= high;
}

// Figures of one heap, gathered without allocating while the heap is walked.
struct HeapFigures {
    // Starts at the top so that the first lower address replaces it. A heap without a counted
    // block keeps lowest 0xFFFFFFFF and highestEnd 0.
    uint32_t lowest = 0xFFFFFFFF;
    uint32_t highestEnd = 0;
    uint32_t used = 0;
    bool isDefault = false;
};

// Through Toolhelp. False when the heap list cannot be read at all; then no
// other Toolhelp heap function is called (some systems end the process on them).
bool ToolhelpHeaps(std::vector<HeapFigures>& heaps)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPHEAPLIST, GetCurrentProcessId());
    if (snapshot == INVALID_HANDLE_VALUE)
        return false;
    HEAPLIST32 list = {};
    // Toolhelp reads the structure size from dwSize and fails when it is not set.
    list.dwSize = sizeof list;
    if (!Heap32ListFirst(snapshot, &list)) {
        CloseHandle(snapshot);
        return false;
    }
    // Room is made before the walk, so that up to 64 push_back calls allocate nothing from the
    // heaps being listed.
    heaps.reserve(64);
    do {
        HeapFigures figures;
        figures.isDefault = (list.dwFlags & HF32_DEFAULT) != 0;
        HEAPENTRY32 entry = {};
        entry.dwSize = sizeof entry;
        if (!Heap32First(&entry, list.th32ProcessID, list.th32HeapID))
            break;
        // Folds the blocks into one span and one sum. Free blocks widen the span but do not count
        // as used: a free block of 0x20 bytes at 0x1000 and a busy one of 0x40 at 0x1100 give
        // lowest 0x1000, highestEnd 0x1140 and used 0x40.
        do {
            const uint32_t address = static_cast<uint32_t>(entry.dwAddress);
            const uint32_t size = static_cast<uint32_t>(entry.dwBlockSize);
            if (address < figures.lowest)
                figures.lowest = address;
            if (address + size > figures.highestEnd)
                figures.highestEnd = address + size;
            if (!(entry.dwFlags & LF32_FREE))
                figures.used += size;
            entry.dwSize = sizeof entry;
        } while (Heap32Next(&entry));
        heaps.push_back(figures);
        list.dwSize = sizeof list;
    } while (Heap32ListNext(snapshot, &list));
    CloseHandle(snapshot);
    return true;
}

// Through the heap functions of the process itself.
void WalkedHeaps(std::vector<HeapFigures>& heaps)
{
    std::vector<HANDLE> handles(256);
    DWORD count = GetProcessHeaps(static_cast<DWORD>(handles.size()), handles.data());
    // A count above the array size means that the array was too small. The 16 spare entries leave
    // room for heaps created between the two calls: 300 heaps lead to an array of 316.
    if (count > handles.size()) {
        handles.resize(count + 16);
        count = GetProcessHeaps(static_cast<DWORD>(handles.size()), handles.data());
    }
    // Cuts off the unused entries; the minimum keeps the array from growing when the second count
    // is larger still.
    handles.resize(std::min<size_t>(count, handles.size()));
    heaps.reserve(handles.size());
    const HANDLE defaultHeap = GetProcessHeap();
    for (HANDLE heap : handles) {
        HeapFigures figures;
        figures.isDefault = heap == defaultHeap;
        // The lock keeps other threads from changing the heap during the walk; a heap that cannot
        // be locked is left out. Nothing up to HeapUnlock may allocate or free, because this
        // thread could still change the very heap it is walking.
        if (!HeapLock(heap))
            continue;
        // A zeroed entry makes HeapWalk begin at the first element. Each call continues from the
        // entry's contents, so it must not be reset inside the loop.
        PROCESS_HEAP_ENTRY entry = {};
        while (HeapWalk(heap, &entry)) {
            // These entries describe address ranges of the heap and not blocks, so they enter
            // neither the span nor the used bytes.
            if (entry.wFlags & (PROCESS_HEAP_REGION | PROCESS_HEAP_UNCOMMITTED_RANGE))
                continue;
            const uint32_t address = Address(entry.lpData);
            const uint32_t size = static_cast<uint32_t>(entry.cbData);
            if (address < figures.lowest)
                figures.lowest = address;
            if (address + size > figures.highestEnd)
                figures.highestEnd = address + size;
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)
                figures.used += size;
        }
        HeapUnlock(heap);
        heaps.push_back(figures);
    }
}

}  // namespace

CMemStat::CMemStat()
{
    // One live allocation from each allocator. Their addresses later show which regions serve the
    // C run-time and BSTRs, so both are held until the destructor.
    m_crtBlock = new char[1];
    m_bstr = SysAllocString(L"ala");
    m_crtProbe = Address(m_crtBlock);
    m_bstrProbe = Address(m_bstr);
}

CMemStat::~CMemStat()
{
    delete[] m_crtBlock;
    SysFreeString(m_bstr);
}

std::string CMemStat::ModuleLine(const Module& module)
{
    // Keyed by base address: a second line for the same base replaces the entry and is counted
    // once.
    m_modules[module.base] = module;
    return PadLeft(module.name, 20) + " " + Hex8(module.base) + " " + Hex8(module.size) + " " +
           PadLeft(std::to_string(module.size >> 10), 8) + "KB " + module.path + "\n";
}

std::string CMemStat::ModuleCountLine() const
{
    return "Adresses: " + std::to_string(m_modules.size()) + "\n\n";
}

std::string CMemStat::HeapLine(uint32_t lowest, uint32_t highestEnd, uint32_t usedBytes, bool isDefault)
{
    // Rounded down for each heap, and the summary adds the rounded values: two heaps of 1536 bytes
    // show 1KB each and 2KB together.
    const uint32_t kilobytes = usedBytes >> 10;
    std::string line = "Heap: " + Hex8(lowest) + " " + Hex8(highestEnd) + " " + std::to_string(kilobytes) + "KB ";
    if (Within(m_crtProbe, lowest, highestEnd))
        line += "PM CRT ";
    if (isDefault)
        line += "default ";
    m_heaps.insert(lowest & 0x0FFFF000);
    m_heapKilobytes += kilobytes;
    return line + "\n";
}

std::string CMemStat::HeapSummary() const
{
    // The number of heaps is printed in hexadecimal like the addresses, so 12 heaps read
    // "0000000c".
    return "Heaps: " + Hex8(static_cast<uint32_t>(m_heaps.size())) + "\n" + "Heaps size: " +
           std::to_string(m_heapKilobytes) + "KB\n\n" + "PM CRT:  " + Hex8(m_crtProbe) + "\n\n";
}

std::string CMemStat::VirtualMemoryHeader()
{
    return "ADDRESS  SIZE     BASE     TYPE     -------------------- \n";
}

std::string CMemStat::FindModule(uint32_t address) const
{
    for (const auto& entry : m_modules) {
        const Module& m = entry.second;
        if (Within(address, m.base, static_cast<uint64_t>(m.base) + m.size))
            return m.name;
    }
    return "? ";
}

std::string CMemStat::DumpRegion(const MEMORY_BASIC_INFORMATION& region)
{
    // Free and reserved regions get no line and enter no total, so the percentages are shares of
    // committed memory.
    if (region.State != MEM_COMMIT)
        return std::string();
    const uint32_t base = Address(region.BaseAddress);
    const uint32_t allocationBase = Address(region.AllocationBase);
    const uint32_t size = static_cast<uint32_t>(region.RegionSize);
    const uint64_t allocationEnd = static_cast<uint64_t>(allocationBase) + size;

    std::string type;
    std::string owner;
    switch (region.Type) {
    case MEM_PRIVATE: {
        type = "PRIVATE ";
        m_private += size;
        const bool crt = Within(m_crtProbe, allocationBase, allocationEnd);
        // Heaps are recognised by their allocation base, which is why the heap lines must come
        // before the first region. These bytes count in m_private and in m_heap, so Heap is a part
        // of Private and the four percentages can exceed 100 together.
        if (m_heaps.count(allocationBase)) {
            m_heap += size;
            owner = "HEAP ";
            if (crt)
                owner += "PM CRT ";
            if (Within(m_bstrProbe, allocationBase, allocationEnd))
                owner += "BSTR ";
        } else if (crt) {
            owner = "PM CRT ";
        }
        break;
    }
    case MEM_MAPPED:
        type = "MAPPED ";
        m_mapped += size;
        owner = "-";
        break;
    case MEM_IMAGE:
        type = "IMAGE ";
        m_image += size;
        // Looked up by allocation base and not by region base: the regions of one image share it,
        // so they all get the module's name.
        owner = FindModule(allocationBase);
        break;
    default:
        type = " -  ";
        break;
    }
    // Counted for every committed region, including one whose type is none of the three above.
    m_total += size;
    return Ptr8(base) + " " + Hex8(size) + " " + Ptr8(allocationBase) + " " + PadRight(type, 8) +
           ProtectionLabel(region.Protect) + PadRight(owner, 20) + PadLeft(std::to_string(size >> 10), 12) + "KB \n";
}

std::string CMemStat::Summary() const
{
    std::string out = "\n";
    for (const char* legend : {";RO  - READONLY", ";RW  - READWRITE", ";WC  - WRITECOPY", ";E   - EXECUTE",
                               ";ER  - EXECUTE_READ", ";ERW - EXECUTE_READWRITE", ";EWC - EXECUTE WRITECOPY"})
        out += std::string(legend) + "\n";
    out += "\n";
    const struct {
        const char* label;
        uint32_t bytes;
    } totals[] = {{"Image:   ", m_image}, {"Mapped:  ", m_mapped}, {"Private: ", m_private}, {"Heap:    ", m_heap}};
    for (const auto& t : totals)
        out += std::string(t.label) + std::to_string(t.bytes >> 10) + "KB (" +
               std::to_string(Percent(t.bytes, m_total)) + "%)\n";
    out += "Total:   " + std::to_string(m_total >> 10) + "KB \n";
    return out;
}

void CMemStat::DumpModulesAndHeaps(std::string& out)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, GetCurrentProcessId());
    // Without a snapshot only the module lines are missing; the count and the heap section still
    // follow.
    if (snapshot != INVALID_HANDLE_VALUE) {
        MODULEENTRY32 entry = {};
        entry.dwSize = sizeof entry;
        for (BOOL more = Module32First(snapshot, &entry); more; more = Module32Next(snapshot, &entry)) {
            Module module;
            module.base = Address(entry.modBaseAddr);
            module.size = static_cast<uint32_t>(entry.modBaseSize);
            module.name = entry.szModule;
            module.path = entry.szExePath;
            out += ModuleLine(module);
            entry.dwSize = sizeof entry;
        }
        CloseHandle(snapshot);
    }
    out += ModuleCountLine();

    std::vector<HeapFigures> heaps;
    if (!ToolhelpHeaps(heaps)) {
        // Emptied so that the second method starts from nothing and no heap is listed twice.
        heaps.clear();
        WalkedHeaps(heaps);
    }
    // The lines are built only after the walk has ended, because building strings allocates from
    // these same heaps.
    for (const HeapFigures& h : heaps)
        out += HeapLine(h.lowest, h.highestEnd, h.used, h.isDefault);
    out += HeapSummary();
}

void CMemStat::DumpVirtualMemory(std::string& out)
{
    out += VirtualMemoryHeader();
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const uintptr_t last = reinterpret_cast<uintptr_t>(system.lpMaximumApplicationAddress);
    uintptr_t address = 0;
    // Each query describes the region at address, and the next one starts at its end: a region of
    // 0x3000 bytes at 0x10000 leads to 0x13000.
    while (address < last) {
        MEMORY_BASIC_INFORMATION region = {};
        if (!VirtualQueryEx(GetCurrentProcess(), reinterpret_cast<void*>(address), &region, sizeof region))
            break;
        out += DumpRegion(region);
        const uintptr_t next = reinterpret_cast<uintptr_t>(region.BaseAddress) + region.RegionSize;
        // An end that does not advance, as when the sum wraps at the top of the address space,
        // would keep the loop running forever.
        if (next <= address)
            break;
        address = next;
    }
    out += Summary();
}

std::string DumpMemoryStatistics(const std::string& folderOrEmpty)
{
    const std::string folder = folderOrEmpty.empty() ? getTempDirectory() : folderOrEmpty;
    // A report never goes over an existing file: a number taken meanwhile by
    // another report moves this one to the next.
    HANDLE file = INVALID_HANDLE_VALUE;
    std::string path;
    // CREATE_NEW checks and creates in one step. Only ERROR_FILE_EXISTS moves on to the next
    // number; another error, such as a missing folder, would come back for each number and ends
    // the loop at once.
    for (int n = NextMemStatNumber(folder), tries = 0; tries < 100; ++n, ++tries) {
        path = MakeMemStatFileName(folder, n);
        file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    if (file == INVALID_HANDLE_VALUE)
        return std::string();

    std::string report;
    {
        CMemStat stat;
        stat.DumpModulesAndHeaps(report);
        stat.DumpVirtualMemory(report);
    }
    // A text file: every line ends in CR LF.
    std::string text;
    // An estimate of one line end per 16 characters, which only saves reallocations: 1600
    // characters reserve 1700.
    text.reserve(report.size() + report.size() / 16);
    for (char c : report) {
        if (c == '\n')
            text += '\r';
        text += c;
    }
    DWORD written = 0;
    // A short write counts as a failure too. It is only logged, and the path is still returned
    // because the file exists.
    const bool ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                    written == text.size();
    CloseHandle(file);
    if (!ok)
        PMLOG << "Memory report incomplete: " << path << std::endl;
    return path;
}
